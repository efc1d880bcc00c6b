#pragma once
// The rows of a table that a reader must see whole before it can tell what
// they hold (the CSV table without a header that names its columns), kept
// out of memory: written in turn, then read back in turn, through a spool
// file (support/spool_file), which holds a block in memory and the rest in
// a temporary file of no name. A failure of that file ends the reading with
// its failure, as any file's does.
#include <memory>
#include <optional>
#include <string>

#include "exchange/input_text.h"
#include "support/spool_file.h"

namespace orbilex {

class RowStore {
 public:
  RowStore() = default;
  RowStore(const RowStore&) = delete;
  RowStore& operator=(const RowStore&) = delete;

  // Writing: the fields of a row in turn, then its end; a row that is
  // dropped is passed over when read back.
  void Field(std::u32string_view held, std::size_t length, bool holdsAnAddress);
  void EndRow(long line, bool dropped);
  // Forgets every row written.
  void Clear();

  struct StoredField {
    std::u32string text;  // as much of it as was kept
    std::size_t length = 0;
    bool holdsAnAddress = false;
  };
  enum class Got { Field, RowEnd, RowDropped, End };
  // Reading, after the last row is written: the next field of the row at
  // hand, or its end with its line (where it was dropped, its fields count
  // for nothing), or the end of the rows.
  Got Next(StoredField& field, long& line);

 private:
  void Put(const void* data, std::size_t size);
  bool Get(void* data, std::size_t size);

  // Made when the first row is written, so that a reader that needs none
  // makes no file.
  std::unique_ptr<SpoolFile> file_;
  std::optional<SpoolReader> reader_;
};

}  // namespace orbilex
