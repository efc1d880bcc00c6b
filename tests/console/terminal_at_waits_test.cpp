// What the terminal shows whenever the program waits: the whole program run
// through its menus and operations, every present rendered for a real
// terminal type and played on an emulator of it, and at every key wait and
// before every file call the emulated cells, colours and cursor compared
// with the text screen's model.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen_renderer.h"
#include "console/terminal_capabilities.h"
#include "console/text_screen.h"
#include "records/address_file.h"
#include "shell/startup.h"
#include "support/failure.h"
#include "support/file_system.h"
#include "support/printer_device.h"
#include "terminal_emulator.h"
#include "testkit/headless_backend.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::TerminalEmulator;

// The scripted keyboard in front of an emulated terminal of a type: every
// present is rendered and played, and what it shows is checked against the
// model whenever the program waits.
class EmulatedTerminal : public HeadlessBackend {
 public:
  explicit EmulatedTerminal(const std::string& type) : capabilities_(Load(type)), renderer_(capabilities_) {
    terminal_ = std::make_unique<TerminalEmulator>(kScreenColumns, kScreenRows, capabilities_.newlineGlitch,
                                                   capabilities_.backColourErase);
  }

  void Present(const DisplayState& state, const ScreenChanges& changes) override {
    HeadlessBackend::Present(state, changes);
    std::string out;
    renderer_.Render(state, changes, out);
    terminal_->Play(out);
    sent += out.size();
  }

  KeyStroke WaitKey() override {
    Check("a key wait");
    ++waits;
    return HeadlessBackend::WaitKey();
  }

  // Draws what the model shows at the end, as the terminal back end does
  // when it gives the terminal back.
  void Finish() {
    std::string out;
    renderer_.Render(Display(), out);
    terminal_->Play(out);
  }

  // Compares what the terminal shows with the model, once the program has
  // drawn: until then the terminal keeps what it showed.
  void Check(const std::string& when) {
    if (PresentCount() == 0) return;
    ++checks;
    const std::string differences = testkit::Differences(*terminal_, Display(), capabilities_);
    if (!differences.empty() && ++failures <= 3) ADD_FAILURE() << "at " << when << " " << checks << ": " << differences;
  }

  int waits = 0, checks = 0, failures = 0;
  std::size_t sent = 0;

 private:
  static TerminalCapabilities Load(const std::string& type) {
    TerminalCapabilities capabilities;
    std::string error;
    EXPECT_TRUE(LoadTerminfo(type, capabilities, error)) << error;
    return capabilities;
  }

  TerminalCapabilities capabilities_;
  ScreenRenderer renderer_;
  std::unique_ptr<TerminalEmulator> terminal_;
};

// Checks the terminal against the model at every file call too: before each
// one the screen must already be up to date.
class CheckingFileSystem : public FileSystem {
 public:
  explicit CheckingFileSystem(EmulatedTerminal& terminal) : terminal_(terminal) { SetFileSystem(this); }
  ~CheckingFileSystem() override { SetFileSystem(nullptr); }
  int Open(const char* path, int flags, mode_t mode) override {
    terminal_.Check(std::string("opening ") + path);
    return FileSystem::Open(path, flags, mode);
  }
  ssize_t Read(int fd, void* buffer, size_t size) override {
    terminal_.Check("a read");
    return FileSystem::Read(fd, buffer, size);
  }
  ssize_t Write(int fd, const void* buffer, size_t size) override {
    terminal_.Check("a write");
    return FileSystem::Write(fd, buffer, size);
  }
  int Fsync(int fd) override {
    terminal_.Check("an fsync");
    return FileSystem::Fsync(fd);
  }
  int Lock(int fd, bool exclusive, bool wait) override {
    terminal_.Check("a lock");
    return FileSystem::Lock(fd, exclusive, wait);
  }
  int Stat(const char* path, struct stat* status) override {
    terminal_.Check(std::string("looking at ") + path);
    return FileSystem::Stat(path, status);
  }
  int Unlink(const char* path) override {
    terminal_.Check(std::string("deleting ") + path);
    return FileSystem::Unlink(path);
  }
  int Rename(const char* from, const char* to) override {
    terminal_.Check(std::string("renaming ") + from);
    return FileSystem::Rename(from, to);
  }
  bool ListDirectory(std::vector<std::string>& names) override {
    terminal_.Check("listing the directory");
    return FileSystem::ListDirectory(names);
  }

 private:
  EmulatedTerminal& terminal_;
};

// Stands in for the printer, which no case here reaches.
class NoPrinter : public PrinterDevice {
 public:
  Failure Open() override { return {}; }
  Failure Write(std::string_view) override { return Failure{kNotReady}; }
  Failure EndReport() override { return {}; }
  void AbandonReport() override {}
  static constexpr FailureCode kNotReady = 152;
};

struct Entries {
  long count;
  int length;  // of both values; 0: short ones; -1: of lengths and words all different
  bool controls = false;  // some values hold the codes console output acts on
};

// Words of different lengths, so that no two entries look alike.
std::string Varied(unsigned seed, int length) {
  static constexpr const char* kWords[] = {"alpha", "be", "charlie", "do", "echoing", "f", "golf", "hotel",
                                           "india", "juliett", "kilo", "lima", "mike", "november", "oscar"};
  std::string text = "Entry";
  while (static_cast<int>(text.size()) < length) {
    seed = seed * 1103515245u + 12345u;
    text += " ";
    text += kWords[(seed >> 16) % 15];
  }
  text.resize(static_cast<std::size_t>(length));
  return text;
}

void WriteEntries(const std::string& name, const Entries& entries) {
  std::string bytes;
  for (long i = 0; i < entries.count; ++i) {
    std::string address = "www.site" + std::to_string(1000 + i) + ".example.org";
    std::string description = "Entry " + std::to_string(i) + ", a description";
    if (entries.length < 0) {
      const unsigned seed = static_cast<unsigned>(i) * 7919u;
      address = Varied(seed, 10 + static_cast<int>(seed % 60));
      for (char& c : address)
        if (c == ' ') c = '.';
      description = Varied(seed + 1, 8 + static_cast<int>((seed / 3) % 63));
    } else if (entries.length > 0) {
      while (static_cast<int>(address.size()) < entries.length) address += "/path";
      while (static_cast<int>(description.size()) < entries.length) description += " and more";
      address.resize(entries.length);
      description.resize(entries.length);
    }
    if (entries.controls && i % 4 == 1) description = "a bell\a, a back\bspace, a return\rover it, a feed\nbelow";
    if (entries.controls && i % 4 == 3) address = std::string("\x10\xb0\xdb box \xc9\xcd\xbb ") + address;
    AddressRecord record = AddressRecord::Make(address, description);
    bytes.append(reinterpret_cast<const char*>(record.Stored().data()), record.Stored().size());
  }
  testkit::WriteFileBytes(name, bytes);
}

struct Scenario {
  const char* name;
  Entries entries;
  const char* keys;  // each character one key; the program runs from its start to its end
};

// Title, then the WWW menu; each ends back at the main menu and exits.
constexpr Scenario kScenarios[] = {
    {"menus", {0, 0}, " PPPHH\r\x1bPP\r\x1b" "4\r" "6\r" "5\r"},
    // A key for every later page, one after "Finished.".
    {"view_short", {10, 0}, " 4\r4\r     " "6\r5\r"},
    {"view_55", {40, 55}, " 4\r4\r               " "6\r5\r"},
    {"view_70_wrapping", {40, 70}, " 4\r4\r               " "6\r5\r"},
    {"view_escape_midway", {40, 55}, " 4\r4\r  \x1b" "6\r5\r"},
    {"view_controls", {24, 0, true}, " 4\r4\r         " "6\r5\r"},
    {"view_varied", {30, -1}, " 4\r4\r           " "6\r5\r"},
    {"search_every_entry", {30, 0}, " 4\r3\rEntry\r" "                              " " 6\r5\r"},
    {"search_70", {12, 70}, " 4\r3\rmore\r" "             " "6\r5\r"},
    {"search_varied", {30, -1}, " 4\r3\rEntry\r" "                              " " 6\r5\r"},
    {"search_no_hit", {30, 0}, " 4\r3\rnothing like it\r " "6\r5\r"},
    {"search_long_text", {5, 0},
     " 4\r3\rabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz0123\r " "6\r5\r"},
    {"add_and_delete", {3, 0},
     " 4\r1\rwww.added.example\rAdded here\r" "2\rwww.added.example\r " "2\rno.such.example\r " "6\r5\r"},
    {"report_to_file", {20, 0}, " 4\r5\rF" "6\r5\r"},
    {"no_data", {0, 0}, " 4\r4\r 3\r 2\r\x1b" "6\r5\r"},
};

struct Case {
  const char* terminal;
  Scenario scenario;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.terminal << " " << c.scenario.name; }

class TerminalAtWaits : public ::testing::TestWithParam<Case> {};

TEST_P(TerminalAtWaits, ShowsTheModelWheneverTheProgramWaits) {
  const Case& c = GetParam();
  testkit::TempDirectory directory;
  if (c.scenario.entries.count > 0) WriteEntries("orblex.003", c.scenario.entries);
  NoPrinter printer;
  SetPrinterDevice(&printer);
  EmulatedTerminal terminal(c.terminal);
  CheckingFileSystem files(terminal);
  terminal.Keys(c.scenario.keys);
  const int exitCode = RunOrbilex(terminal);
  SetPrinterDevice(nullptr);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(terminal.ScriptDone());
  EXPECT_GT(terminal.waits, 3);
  EXPECT_GE(terminal.checks, terminal.waits);
  // The farewell screen as the program ends.
  terminal.Finish();
  terminal.Check("the end");
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const char* terminal : {"xterm-256color", "tmux-256color", "linux", "screen", "ansi", "vt100"})
    for (const Scenario& scenario : kScenarios) cases.push_back({terminal, scenario});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalAtWaits, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  std::string name = std::string(info.param.terminal) + "_" + info.param.scenario.name;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

}  // namespace
}  // namespace orbilex
