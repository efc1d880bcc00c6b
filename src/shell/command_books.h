#pragma once
// The address books as the command line's modes use them: the lock taken
// as the full-screen operations take it, with a word on standard error
// while another copy makes it wait, and whatever a stopped rebuild left put
// back before anything is read.
#include <array>
#include <functional>
#include <memory>
#include <span>

#include "records/address_book_lock.h"
#include "records/address_file.h"
#include "records/category.h"
#include "records/hold_address_books.h"
#include "shell/command_streams.h"

namespace orbilex {

// The callbacks of the command line's modes: a word on standard error
// while another copy makes the lock wait, and a line for each thing a
// recovery did.
class OnStandardError : public BookCallbacks {
 public:
  explicit OnStandardError(const CommandStreams& streams) : streams_(streams) {}
  void Waiting() override;
  void Waited() override {}
  bool Tell(const RecoveryResult& result) override;

 private:
  const CommandStreams& streams_;
  bool saidWaiting_ = false;
};

// Each category's data file, opened; none for a category without one.
using OpenBooks = std::array<std::unique_ptr<RecordFile>, kCategoryCount>;

// Takes the lock shared, with nothing of a stopped change left, opens the
// data files of the categories and lets the lock go: read afterwards, at
// the reader's pace, they are the address books as they stood at that
// moment, whatever another copy changes meanwhile.
OpenBooks OpenAddressBooks(std::span<const Category> categories, const CommandStreams& streams);

// Each entry of the opened data file, in order; none when there is none.
void ForEachEntry(const OpenBooks& books, Category category, const std::function<void(RecordView)>& take);

}  // namespace orbilex
