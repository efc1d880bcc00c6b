#pragma once
// A writer of one exchange format: given the categories and their entries
// in order, it appends the text of the format to its output, which the
// caller hands on and empties as it likes.
#include <string>
#include <string_view>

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

 protected:
  std::string& out_;
};

// The entry's address as it is shown: the category's prefix, then the
// stored address, in UTF-8.
std::string FullAddress(Category category, RecordView entry);

}  // namespace orbilex
