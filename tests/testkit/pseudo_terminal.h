#pragma once
// A real pseudo-terminal for the terminal back end: the code under test runs
// in a child process with the terminal's slave side as its controlling
// terminal on standard input and output (80x25, TERM=xterm-256color), and
// the test types and reads on the master side, or closes it as a terminal
// window closes.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

namespace orbilex::testkit {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();  // closes the terminal and waits for the child
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Starts the body in the child; its result is the child's exit code.
  void Start(const std::function<int()>& body);
  void Type(std::string_view bytes);
  // Reads what the child writes until the text has appeared (true) or five
  // seconds have passed (false).
  bool WaitFor(std::string_view text);
  // Everything the child has written so far, as far as it has been read.
  const std::string& Output() const { return output_; }
  // The terminal goes away: the kernel hangs up the child's side.
  void Close();
  // Waits for the child to end, reading what it writes meanwhile; its wait
  // status, or kStillRunning (child_process.h) after five seconds, when the
  // child is killed.
  int Wait();

 private:
  bool ReadSome(int milliseconds);
  int master_ = -1;
  std::string slaveName_;
  pid_t child_ = -1;
  std::string output_;
};

// What a child on the terminal writes to tell the test how far it got,
// straight to the terminal, past any back end.
void Tell(std::string_view text);

}  // namespace orbilex::testkit
