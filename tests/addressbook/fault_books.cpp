/*
 * Turns lists of entries into data files on an in-memory file system and back, and supplies the
 * keyboards that drive the program in tests. Both keyboards read the screen at a key wait, before
 * the key is handed over, and collect what they find in two lists shared by this code. A new
 * screen clears the messages, and AnsweringScreen the addresses too, so results must be read
 * before the next screen is set up. Start-up recovery also sets up a screen; the final check
 * compares files only.
 */
#include "fault_books.h"

#include <algorithm>
#include <memory>

#include "records/address_file.h"
#include "addressbook/book_access.h"
#include "console/text_screen.h"
#include "support/failure.h"
#include "testkit/screen_text.h"

namespace orbilex::testkit {

void PutBooks(FaultFileSystem& fs, const Books& books) {
  for (Category category : kAllCategories) {
    const std::vector<Entry>& entries = books[IndexOf(category)];
    // A category without entries gets no file, the same state CheckBooks demands afterwards.
    if (!entries.empty()) fs.PutFile(std::string(StorageOf(category).dataFile), RecordBytes(entries));
  }
}

std::optional<std::vector<Entry>> EntriesIn(const FaultFileSystem& fs, const std::string& name) {
  std::optional<std::string> bytes = fs.Contents(name);
  if (!bytes) return std::nullopt;
  std::vector<Entry> entries;
  // Only whole records are read: if kRecordSize is 142, 300 bytes give two entries and leave 16
  // bytes over.
  for (std::size_t at = 0; at + kRecordSize <= bytes->size(); at += kRecordSize) {
    AddressRecord record;
    std::copy_n(bytes->begin() + static_cast<long>(at), kRecordSize, record.Stored().begin());
    entries.emplace_back(std::string(record.Address()), std::string(record.Description()));
  }
  // The extra entry keeps a cut-off tail from passing as a shorter but intact file.
  if (bytes->size() % kRecordSize != 0) entries.emplace_back("(partial record)", "");
  return entries;
}

namespace {

std::vector<std::string> messagesSeen;

void NoteBoxMessage() {
  const ScreenImage& cells = Display().cells;
  if (cells.CodeAt(25, 10) != 201 || cells.CodeAt(56, 12) != 188) return;
  std::string text = RowText(cells, 11, 26, 55);
  // On a blank row the search yields npos, so everything is erased and an empty message is noted.
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  messagesSeen.push_back(text);
}

}  // namespace

namespace {

std::vector<std::string> addressesListed;

constexpr std::string_view kListEnd = "Press ESC To Return To Menu...";

bool StartsWith(const std::string& text, std::string_view start) { return text.rfind(start, 0) == 0; }

std::string TrimmedRight(std::string text) {
  // For an all-blank row npos + 1 wraps to 0, which empties the text.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The list window's rows as text, top to bottom.
std::vector<std::string> ListRows() {
  std::vector<std::string> rows;
  for (int row = 7; row <= 23; ++row) rows.push_back(TrimmedRight(RowText(Display().cells, row, 3, 77)));
  return rows;
}

// True while a page of View or a hit of Search waits for its key: its
// entries are those above its closing prompt, up to the prompt before.
bool NoteListedEntries() {
  const std::vector<std::string> rows = ListRows();
  // rows.size() stands for "no prompt found"; the loop keeps the lowest prompt, as earlier ones
  // may still be on the screen.
  std::size_t last = rows.size();
  for (std::size_t row = 0; row < rows.size(); ++row)
    if (rows[row] == kListEnd) last = row;
  if (last == rows.size()) return false;
  // "Finished." below the prompt means that prompt was already answered, so its entries must not
  // be noted twice.
  for (std::size_t row = last + 1; row < rows.size(); ++row)
    if (rows[row] == "Finished.") return false;
  // With prompts at rows 4 and 9, first stops at 5, so only rows 5 to 8 are noted now.
  std::size_t first = last;
  while (first > 0 && rows[first - 1] != kListEnd) --first;
  for (std::size_t row = first; row < last; ++row)
    for (std::string_view label : {"ADDRESS: ", "ADDRESS     : "})
      if (StartsWith(rows[row], label)) addressesListed.push_back(rows[row].substr(label.size()));
  return true;
}

bool ShowsNoDataScreen() { return RowText(Display().cells, 9, 26, 53) == "PROBLEM: DATA FILE NOT FOUND"; }

class AnsweringBackend : public ScreenBackend {
 public:
  explicit AnsweringBackend(std::string_view keys) : keys_(keys) {}
  void Update(const DisplayState&) override {}
  KeyStroke WaitKey() override {
    // Ends an operation that would keep asking for keys forever.
    if (++waits_ > kMostWaits) throw KeyScriptExhausted();
    const std::size_t messages = messagesSeen.size();
    NoteBoxMessage();
    // NoteBoxMessage returns nothing, so a grown list is the sign that a box was showing; the list
    // rows are then not examined.
    const bool dismiss = messagesSeen.size() > messages || NoteListedEntries() || ShowsNoDataScreen();
    // A dismissing space leaves next_ alone, so the scripted key still waits for the form it was
    // meant for.
    if (dismiss || next_ == keys_.size()) return KeyStroke{' ', 57};
    return KeyStroke{static_cast<Byte>(keys_[next_++]), 0};
  }
  void DiscardKeys() override {}
  void Bell() override {}

 private:
  static constexpr int kMostWaits = 100000;
  std::string keys_;
  std::size_t next_ = 0;
  int waits_ = 0;
};

}  // namespace

void AnsweringScreen(std::string_view keys) {
  static std::unique_ptr<AnsweringBackend> backend;
  backend = std::make_unique<AnsweringBackend>(keys);
  messagesSeen.clear();
  addressesListed.clear();
  InitTextScreen(*backend);
}

const std::vector<std::string>& AddressesListed() { return addressesListed; }

std::vector<std::string> AddressesReported(const std::string& report) {
  constexpr std::string_view kLabel = "INTERNET ADDRESS : ";
  std::vector<std::string> addresses;
  for (std::size_t at = report.find(kLabel); at != std::string::npos; at = report.find(kLabel, at)) {
    at += kLabel.size();
    // If no line end follows, the huge count makes substr take the rest of the text.
    addresses.push_back(report.substr(at, report.find("\r\n", at) - at));
  }
  return addresses;
}

HeadlessBackend& FreshScreen(int keys) {
  static std::unique_ptr<HeadlessBackend> backend;
  backend = std::make_unique<HeadlessBackend>();
  messagesSeen.clear();
  // The note is queued ahead of its key, while the box is still on the screen. With 0 the script
  // starts empty and the caller fills it.
  for (int i = 0; i < keys; ++i) backend->Then(&NoteBoxMessage).Key(' ');
  InitTextScreen(*backend);
  return *backend;
}

const std::vector<std::string>& BoxMessagesSeen() { return messagesSeen; }

std::optional<int> RecoverAsAtStartUp() {
  FreshScreen();
  try {
    RecoverAtStartUpAndTell();
  } catch (const ProgramExit& exit) {
    return exit.exitCode;
  }
  return std::nullopt;
}

namespace {

std::string Show(const std::optional<std::vector<Entry>>& entries) {
  if (!entries) return "no file";
  std::string text = "[";
  // Descriptions are left out, so lists differing only there look alike in the text.
  for (const auto& [address, description] : *entries) text += (text.size() > 1 ? ", " : "") + address;
  return text + "]";
}

}  // namespace

std::string CheckBooks(const FaultFileSystem& fs, const Books& before, Category changed,
                       const std::vector<std::vector<Entry>>& allowed) {
  for (const std::string& name : fs.Names()) {
    bool dataFile = false;
    for (Category category : kAllCategories) dataFile = dataFile || name == StorageOf(category).dataFile;
    if (!dataFile) return "left behind: " + name;
  }
  for (Category category : kAllCategories) {
    const std::string name(StorageOf(category).dataFile);
    std::optional<std::vector<Entry>> found = EntriesIn(fs, name);
    if (found && found->empty()) return name + " is there without an entry";
    // An absent file counts as no entries, so an allowed empty result matches only when the file
    // is gone.
    std::vector<Entry> entries = found.value_or(std::vector<Entry>{});
    if (category != changed) {
      if (entries != before[IndexOf(category)]) return name + " holds " + Show(found) + ", not its old entries";
    } else if (std::find(allowed.begin(), allowed.end(), entries) == allowed.end()) {
      return name + " holds " + Show(found);
    }
  }
  return "";
}

}  // namespace orbilex::testkit
