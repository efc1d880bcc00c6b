// A data file of arbitrary bytes, read record by record through RecordFile
// and written through the console output into the list window as the list
// screen does; then the same file paged through by ViewAddressList itself.
// The first input byte picks the category, the rest is the file.
//
// Rules checked: no read leaves a record (the sanitizers watch the memory,
// the checks the field lengths); the reading ends cleanly when the file is
// whole records and in code 100 otherwise, after every whole record; the
// console output never moves the cursor out of the window nor writes a cell
// outside it; View never changes the file and ends as the reading does.
#include <cstddef>
#include <cstdint>
#include <string>

#include "records/address_file.h"
#include "addressbook/category_table.h"
#include "addressbook/list_window.h"
#include "addressbook/view_address_list.h"
#include "console/text_screen.h"
#include "fuzz_check.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "testkit/fault_file_system.h"

namespace orbilex {
namespace {

// Answers every key wait with a space, so a list is paged to its end; a
// program that waits far more often than the file has pages is stuck.
class ContinuingBackend : public ScreenBackend {
 public:
  explicit ContinuingBackend(long waitLimit) : waitLimit_(waitLimit) {}
  void Update(const DisplayState& state) override {
    FUZZ_CHECK(state.cursorColumn >= 1 && state.cursorColumn <= kScreenColumns);
    FUZZ_CHECK(state.cursorRow >= 1 && state.cursorRow <= kScreenRows);
  }
  KeyStroke WaitKey() override {
    FUZZ_CHECK(++waits_ <= waitLimit_);
    return KeyStroke{' ', 57};
  }
  void DiscardKeys() override {}
  void Bell() override {}

 private:
  long waitLimit_;
  long waits_ = 0;
};

bool InsideListWindow(int column, int row) {
  return column >= ListWindow.left && column <= ListWindow.right && row >= ListWindow.top &&
         row <= ListWindow.bottom;
}

void CheckField(const AddressRecord& record, std::string_view field) {
  const std::uint8_t* first = record.Stored().data();
  const auto* start = reinterpret_cast<const std::uint8_t*>(field.data());
  FUZZ_CHECK(field.size() <= static_cast<std::size_t>(kFieldCapacity));
  FUZZ_CHECK(start > first && start + field.size() <= first + kRecordSize);
}

// Reads the whole file as the list screen does; returns the exit code it
// ended with (0 when it ended cleanly) and counts the records shown.
int ReadAndShow(Category category, long& shown) {
  const CategoryStorage& entry = StorageOf(category);
  ShowScreen(ListScreenImage(Attribute(13, 0), "E-Mail Database Address List", 27));
  const ScreenImage frame = Display().cells;
  SetWindow(ListWindow.left, ListWindow.top, ListWindow.right, ListWindow.bottom);
  int exitCode = 0;
  try {
    RecordFile file;
    file.OpenExisting(entry.dataFile);
    AddressRecord record;
    while (!file.AtEnd()) {
      file.ReadRecord(record);
      CheckField(record, record.Address());
      CheckField(record, record.Description());
      SetForeground(12);
      WriteText("ADDRESS: ");
      SetForeground(10);
      WriteText(entry.addressPrefix);
      WriteText(record.Address());
      WriteLine();
      WriteText(record.Description());
      WriteLine();
      ++shown;
      const DisplayState& display = Display();
      FUZZ_CHECK(InsideListWindow(display.cursorColumn, display.cursorRow));
    }
    file.Close();
  } catch (const ProgramExit& exit) {
    if (exit.failure) ErrorStop(*exit.failure);
    exitCode = exit.exitCode;
  }
  // The run-time error line, too, is written inside the window.
  for (int row = 1; row <= kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column)
      if (!InsideListWindow(column, row)) {
        FUZZ_CHECK(Display().cells.CodeAt(column, row) == frame.CodeAt(column, row));
        FUZZ_CHECK(Display().cells.AttributeAt(column, row) == frame.AttributeAt(column, row));
      }
  SetWindow(1, 1, kScreenColumns, kScreenRows);
  return exitCode;
}

}  // namespace
}  // namespace orbilex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orbilex;
  if (size == 0) return 0;
  const Category category = kAllCategories[data[0] % kAllCategories.size()];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string name(StorageOf(category).dataFile);
  const long wholeRecords = static_cast<long>(bytes.size() / kRecordSize);
  const bool whole = bytes.size() % kRecordSize == 0;

  testkit::FaultFileSystem fs;
  testkit::ScopedFileSystem installed(fs);
  fs.PutFile(name, bytes);
  // A page holds three entries; one wait per page, one after "Finished.".
  ContinuingBackend backend(wholeRecords / 3 + 3);
  InitTextScreen(backend);

  long shown = 0;
  int exitCode = ReadAndShow(category, shown);
  FUZZ_CHECK(exitCode == (whole ? 0 : kReadPastEnd));
  FUZZ_CHECK(shown == wholeRecords);

  fs.Restart();
  InitTextScreen(backend);
  exitCode = 0;
  try {
    ViewAddressList(category);
    FUZZ_CHECK(CurrentWindow() == TextWindow{});
  } catch (const ProgramExit& exit) {
    exitCode = exit.exitCode;
  }
  FUZZ_CHECK(exitCode == 0 || (exitCode == kReadPastEnd && !whole));
  FUZZ_CHECK(fs.Contents(name) == bytes);
  return 0;
}
