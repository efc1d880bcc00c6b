/*
 * Writes the chosen categories through one EntryWriter into a string that is handed to standard
 * output piece by piece. The books are opened first, so a failure there leaves standard output
 * empty.
 */
#include "shell/export_mode.h"

#include "shell/command_books.h"

namespace orbilex {
namespace {

// Text is handed on in pieces of about this size.
constexpr std::size_t kPiece = 64 * 1024;

}  // namespace

int RunExport(const CommandLine& command, const CommandStreams& streams) {
  const OpenBooks books = OpenAddressBooks(command.categories, streams);
  std::string text;
  const std::unique_ptr<EntryWriter> writer = MakeEntryWriter(command.format, text);
  writer->Begin();
  for (Category category : command.categories) {
    writer->BeginCategory(category);
    ForEachEntry(books, category, [&](RecordView entry) {
      writer->Entry(category, entry);
      for (const std::string& note : writer->TakeNotes()) Say(streams, "export: " + note);
      // The writer appends to this same string, so emptying it here keeps memory near one piece
      // plus an entry.
      if (text.size() >= kPiece) Emit(streams, text);
    });
    writer->EndCategory(category);
  }
  writer->End();
  FinishOutput(streams, text);
  return 0;
}

}  // namespace orbilex
