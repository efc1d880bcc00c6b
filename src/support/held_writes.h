#pragma once
// Writes that a file layer holds back in memory, to hand them to the file
// in large blocks. Held bytes must be in their file before the program
// waits for the user: whatever the user sees then has been written, as it
// would have been without the holding, and a stop while the user looks at
// the screen finds nothing still in memory.
namespace orbilex {

class HeldWrites {
 public:
  // Hands every held byte to its file.
  virtual void WriteHeld() = 0;

 protected:
  ~HeldWrites() = default;
};

// Notes a holder with bytes held; a holder noted already stays noted once.
void NoteHeldWrites(HeldWrites& holder);
// Forgets the holder (it holds nothing any more, or is going away).
void ForgetHeldWrites(HeldWrites& holder);
// Writes what every noted holder holds; done before every wait for a key.
void WriteAllHeld();

}  // namespace orbilex
