#pragma once
// A writer of one exchange format: given the categories and their entries
// in order, it appends the text of the format to its output, which the
// caller hands on and empties as it likes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/address_file.h"
#include "records/category.h"

namespace orbilex {

class EntryWriter {
 public:
  explicit EntryWriter(std::string& out) : out_(out) {}
  virtual ~EntryWriter() = default;
  EntryWriter(const EntryWriter&) = delete;
  EntryWriter& operator=(const EntryWriter&) = delete;

  virtual void Begin() {}
  virtual void BeginCategory(Category) {}
  virtual void Entry(Category category, RecordView entry) = 0;
  virtual void EndCategory(Category) {}
  virtual void End() {}

  // What the format could not hold of the entries written since the last
  // call, and how they were written instead, each naming its entry: for
  // standard error.
  std::vector<std::string> TakeNotes() { return std::exchange(notes_, {}); }

 protected:
  void Note(std::string note) { notes_.push_back(std::move(note)); }

  std::string& out_;

 private:
  std::vector<std::string> notes_;
};

// The entry's address as it is shown: the category's prefix, then the
// stored address, in UTF-8.
std::string FullAddress(Category category, RecordView entry);

// The entry holds the bell (code 7), which some formats have no character
// for.
bool HoldsTheBell(RecordView entry);

}  // namespace orbilex
