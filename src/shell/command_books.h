#pragma once
// The address books as the command line's modes use them: the lock taken
// as the full-screen operations take it, with a word on standard error
// while another copy makes it wait, and whatever a stopped rebuild left put
// back before anything is read.
#include <functional>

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

// Each entry of the category's data file, in order; none when it has no
// data file.
void ForEachEntry(Category category, const std::function<void(RecordView)>& take);

}  // namespace orbilex
