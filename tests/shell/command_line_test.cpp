// The command line: what is a right one and what is wrong with the others,
// --help and --version, and -C DIR for every mode.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>

#include "testkit/command_run.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::RunCommand;

// A right command line gives a command and a wrong one an error text. The ASSERTs stop the test
// before an empty command is dereferenced, and print the error where there is one.
TEST(CommandLineTest, ParsesEachModeWithItsOptions) {
  using Mode = CommandLine::Mode;
  auto parse = [](std::vector<std::string> arguments) { return ParseCommandLine(arguments); };

  // Both ways of writing -C are taken, and the directories keep their order. The repeated www is
  // dropped at its second place: www, email, www becomes Www, Email.
  ParsedCommandLine parsed = parse({"-C", "a", "-Cb", "export", "--format=csv", "www", "email", "www"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->mode, Mode::Export);
  EXPECT_EQ(parsed.command->directories, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(parsed.command->format, ExchangeFormat::Csv);
  EXPECT_EQ(parsed.command->categories, (std::vector<Category>{Category::Www, Category::Email}));

  // Without options, export means TSV and all four categories.
  parsed = parse({"export"});
  ASSERT_TRUE(parsed.command);
  EXPECT_EQ(parsed.command->format, ExchangeFormat::Tsv);
  EXPECT_EQ(parsed.command->categories.size(), 4u);

  // vCard holds E-Mail entries only, so with no category named the default shrinks from four to
  // that one. Naming another category with it is an error, tested below.
  parsed = parse({"export", "--format", "vcard"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->categories, (std::vector<Category>{Category::Email}));

  // A lone "-" is a file name, not an option, and after "--" even "--odd-name" is one.
  parsed = parse({"import", "--https-as-http", "--format=html", "a.html", "-", "--", "--odd-name"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->mode, Mode::Import);
  EXPECT_TRUE(parsed.command->httpsAsHttp);
  EXPECT_EQ(parsed.command->importFormat, ExchangeFormat::Html);
  EXPECT_EQ(parsed.command->files, (std::vector<std::string>{"a.html", "-", "--odd-name"}));

  // "auto" leaves importFormat empty, the state that stands for no fixed format.
  parsed = parse({"import", "--format=auto", "x"});
  ASSERT_TRUE(parsed.command);
  EXPECT_EQ(parsed.command->importFormat, std::nullopt);

  // Format names, like category names, in any letter case.
  parsed = parse({"export", "--format=CSV", "WWW"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->format, ExchangeFormat::Csv);
  EXPECT_EQ(parsed.command->categories, (std::vector<Category>{Category::Www}));
  parsed = parse({"export", "--format", "vCard"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->format, ExchangeFormat::Vcard);
  parsed = parse({"import", "--format=Html", "x"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->importFormat, ExchangeFormat::Html);
  // The last --format wins, so AUTO has to clear the json set before it and not merely leave the
  // field alone.
  parsed = parse({"import", "--format=json", "--format=AUTO", "x"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->importFormat, std::nullopt);

  // The directory to sync with is kept in files, like the names given to import.
  parsed = parse({"sync", "--approximate", "--dry-run", "--", "-cards"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->mode, Mode::Sync);
  EXPECT_TRUE(parsed.command->dryRun);
  EXPECT_TRUE(parsed.command->approximate);
  EXPECT_EQ(parsed.command->files, std::vector<std::string>{"-cards"});
  parsed = parse({"-C", "book", "sync", "cards"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_FALSE(parsed.command->dryRun);
  EXPECT_EQ(parsed.command->files, std::vector<std::string>{"cards"});

  parsed = parse({"query", "--", "-smith"});
  ASSERT_TRUE(parsed.command) << parsed.error;
  EXPECT_EQ(parsed.command->text, "-smith");

  // No mode at all means the full screen, also when -C comes first.
  EXPECT_EQ(parse({}).command->mode, Mode::FullScreen);
  EXPECT_EQ(parse({"-C", "x"}).command->mode, Mode::FullScreen);
  EXPECT_EQ(parse({"--version"}).command->mode, Mode::Version);
  EXPECT_EQ(parse({"-C", "x", "--version"}).command->mode, Mode::Version);
  // -h is --help, wherever --help is taken.
  for (const char* help : {"--help", "-h"}) {
    SCOPED_TRACE(help);
    EXPECT_EQ(parse({help}).command->mode, Mode::Help);
    EXPECT_EQ(parse({help, "export"}).command->mode, Mode::Help);
    // Help is honoured even after a mode and its operands. In the lines below it also goes ahead
    // of the check for a missing operand: "import" alone is an error, but "import -h" is not.
    EXPECT_EQ(parse({"export", "www", help}).command->mode, Mode::Help);
    EXPECT_EQ(parse({"import", help}).command->mode, Mode::Help);
    EXPECT_EQ(parse({"query", help}).command->mode, Mode::Help);
    EXPECT_EQ(parse({"sync", help}).command->mode, Mode::Help);
  }
}

// Each wrong line is tried twice: on the parser alone, for the bare error text, and through a
// whole run, which must add the program name and the hint, leave standard output empty and end
// with 2.
TEST(CommandLineTest, SaysWhatIsWrongWithAWrongOne) {
  // The texts stand without the "orbilex: " prefix, which the run adds. The argument lists must
  // not be empty, because the trace below takes the first argument.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-C"}, "-C needs a directory"},
      {{"list"}, "unknown mode 'list' (export, import, query, sync)"},
      {{"export", "web"}, "export: no category is named 'web' (email, ftp, telnet, www)"},
      {{"export", "--format=xml"}, "export: no format is named 'xml'"},
      {{"export", "--format"}, "--format needs a format"},
      {{"export", "--format=vcard", "www"}, "export: vcard holds E-Mail entries only, not www"},
      {{"export", "-x"}, "export: unknown option '-x'"},
      {{"import"}, "import: name a file to import (- for standard input)"},
      {{"import", "--format=auto"}, "import: name a file to import (- for standard input)"},
      {{"import", "--format=vcf", "x"}, "import: no format is named 'vcf'"},
      {{"query"}, "query: name the TEXT to look for"},
      {{"query", "a", "b"}, "query: one TEXT only (quote a text with spaces)"},
      {{"query", "-a"}, "query: unknown option '-a'"},
      {{"sync"}, "sync: name the vCard directory (VDIR) to sync with"},
      {{"sync", "--dry-run"}, "sync: name the vCard directory (VDIR) to sync with"},
      {{"sync", "a", "b"}, "sync: one VDIR only"},
      {{"sync", "--force", "a"}, "sync: unknown option '--force'"},
      {{"--version", "extra"}, "--version takes no argument: 'extra'"},
      {{"--version", "--version"}, "--version takes no argument: '--version'"},
  };
  for (const auto& [arguments, error] : cases) {
    SCOPED_TRACE(arguments[0]);
    EXPECT_EQ(ParseCommandLine(arguments).error, error);
    const testkit::CommandResult result = RunCommand(arguments);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    // The fault and where to read more, not the whole usage.
    EXPECT_EQ(result.err, "orbilex: " + error + "\nTry 'orbilex --help' for the usage.\n");
  }
}

TEST(CommandLineTest, ArgumentsAndFileNamesInMessagesShowTheirInvisibleCharacters) {
  testkit::TempDirectory directory;
  // A right-to-left override, a zero-width space, an isolate and an escape
  // in the names the messages quote.
  const std::string name = "gpj.\u202Eexe\u200B\u2067\x1B[2J";
  // Each invisible character appears as the UTF-8 bytes it is made of, one \x escape per byte:
  // U+202E as E2 80 AE, U+200B as E2 80 8B, U+2067 as E2 81 A7, and the escape character as 1B.
  // The visible letters around them stay as they are.
  const std::string shown = "gpj.\\xE2\\x80\\xAEexe\\xE2\\x80\\x8B\\xE2\\x81\\xA7\\x1B[2J";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--" + name}, "orbilex: unknown option '--" + shown + "'\n"},
      {{"export", name}, "orbilex: export: no category is named '" + shown + "' (email, ftp, telnet, www)\n"},
      {{"-C", name, "export"}, "orbilex: cannot change to directory '" + shown + "': No such file or directory\n"},
      {{"import", name}, "orbilex: " + shown + ": No such file or directory\n"},
  };
  for (const auto& [arguments, said] : cases) {
    SCOPED_TRACE(arguments[0]);
    const std::string err = RunCommand(arguments).err;
    // Only the first line is compared, since a usage error is followed by the hint. If there were
    // no line break, find would give npos, adding 1 would wrap it to 0, and the empty string would
    // fail the comparison.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), said);
  }
}

TEST(CommandLineTest, HelpAndVersionGoToStandardOutput) {
  testkit::CommandResult result = RunCommand({"--help"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, kUsage);
  EXPECT_EQ(result.err, "");
  // The output was just compared with kUsage itself, which cannot show that kUsage says the right
  // things; these searches check its content.
  for (const char* mode : {"export", "import", "query"}) EXPECT_NE(result.out.find(std::string("orbilex [-C DIR] ") + mode), std::string::npos);
  EXPECT_NE(result.out.find("orbilex -h | --help | --version\n"), std::string::npos);
  EXPECT_NE(result.out.find("\n  -h, --help "), std::string::npos);
  const testkit::CommandResult shortHelp = RunCommand({"-h"});
  EXPECT_EQ(shortHelp.exitCode, 0);
  EXPECT_EQ(shortHelp.out, kUsage);
  result = RunCommand({"--version"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "Orbilex 1.5\n");
}

// Runs the command line with standard output on the stream and gives the
// exit code and what came on standard error.
std::pair<int, std::string> RunOnto(std::FILE* out, const std::vector<std::string>& arguments) {
  // Standard error goes to a temporary file, so it can be read back once the run is over.
  std::FILE* err = std::tmpfile();
  const int code = RunCommandLine(arguments, [] { return 0; }, CommandStreams{stdin, out, err});
  // The position is at the end of what was written, and a stream must be repositioned between
  // writing and reading.
  std::rewind(err);
  std::string said;
  char buffer[512];
  // Reads until fread gives 0 and appends exactly the bytes it got, so a last piece shorter than
  // the buffer adds nothing stale.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, err)) > 0;) said.append(buffer, got);
  std::fclose(err);
  return {code, said};
}

TEST(CommandLineTest, HelpAndVersionToAStandardOutputThatTakesNothingEndAsExportDoes) {
  testkit::TempDirectory directory;
  testkit::WriteFileBytes("list.tsv", "http://example.com/\tExample\n");
  // Gives export an entry to write, so that it too meets the failing output.
  ASSERT_EQ(RunCommand({"import", "list.tsv"}).exitCode, 0);
  // Holds a function that opens the stream, not the stream itself, because each run uses up and
  // closes its own.
  struct Output {
    const char* what;
    std::function<std::FILE*()> open;
    int code;
    std::string said;
  };
  // The two outputs fail in different ways: /dev/full opens normally and refuses the bytes for
  // lack of space, while the other stream has lost its descriptor. Each has its own exit code and
  // message.
  const Output outputs[] = {
      {"a full disk", [] { return std::fopen("/dev/full", "w"); }, 101,
       "orbilex: standard output: No space left on device\n"},
      {"a closed descriptor",
       [] {
         // A stream whose descriptor is gone by the time it is written:
         // the highest number allowed, which no file opened meanwhile takes.
         rlimit limit{};
         ::getrlimit(RLIMIT_NOFILE, &limit);
         // The cap keeps the number within int when the limit is huge or infinite. A limit of 1024
         // gives 1023, an infinite one 65535.
         const int highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, 65536) - 1);
         // fdopen needs a live descriptor, so standard error is duplicated onto the chosen number
         // first. Closing the number afterwards leaves the stream open with nothing behind it, and
         // writing to it fails with a bad descriptor.
         std::FILE* file = ::fdopen(::dup2(STDERR_FILENO, highest), "w");
         ::close(highest);
         return file;
       },
       162, "orbilex: standard output: Bad file descriptor\n"},
  };
  for (const Output& output : outputs) {
    for (const std::vector<std::string>& arguments :
         std::vector<std::vector<std::string>>{{"export"}, {"--help"}, {"-h"}, {"--version"}}) {
      SCOPED_TRACE(std::string(output.what) + ", " + arguments[0]);
      std::FILE* out = output.open();
      ASSERT_NE(out, nullptr);
      // The message is expected before fclose below, so the command has to flush the stream
      // itself. A short text like the version would otherwise wait in the buffer and the failure
      // would come too late to be reported.
      const auto [code, said] = RunOnto(out, arguments);
      std::fclose(out);
      EXPECT_EQ(code, output.code);
      EXPECT_EQ(said, output.said);
    }
  }
}

TEST(CommandLineTest, RunsEveryModeInTheDirectoryOfC) {
  testkit::TempDirectory directory;
  std::filesystem::create_directories("books/inner");
  // -C changes the current directory of this process, and the change outlasts RunCommand. The
  // starting place is therefore kept as an absolute path, to return to between runs and to check
  // files from anywhere.
  const std::string here = std::filesystem::current_path().string();
  testkit::WriteFileBytes("books/list.tsv", "http://example.com/\tExample\n");
  testkit::CommandResult result = RunCommand({"-C", "books", "import", "list.tsv"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_TRUE(testkit::PathExists(here + "/books/orblex.003"));
  std::filesystem::current_path(here);
  // Each -C is taken from the one before, as git takes them.
  result = RunCommand({"-C", "books/inner", "-C", "..", "export"});
  // books/inner followed by ".." is books, where the import above left its entry. Had ".." been
  // taken from the starting directory, the entry would not be found.
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, "http://example.com/\tExample\n");
  std::filesystem::current_path(here);
  result = RunCommand({"-C", "books"});
  // Without a mode the run must reach the full screen, and must have changed to the directory by
  // then.
  EXPECT_TRUE(result.fullScreen);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(here) / "books");
  std::filesystem::current_path(here);
}

// One name does not exist, the other is an ordinary file, and the message carries the system's
// reason for each. The change of directory comes before the mode runs, so the full screen must not
// start either.
TEST(CommandLineTest, ADirectoryThatCannotBeEnteredIsAnErrorNamingIt) {
  testkit::TempDirectory directory;
  testkit::WriteFileBytes("plain", "");
  for (const auto& [name, reason] : std::vector<std::pair<std::string, std::string>>{
           {"missing", "No such file or directory"}, {"plain", "Not a directory"}}) {
    const testkit::CommandResult result = RunCommand({"-C", name, "export"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err, "orbilex: cannot change to directory '" + name + "': " + reason + "\n");
    const testkit::CommandResult fullScreen = RunCommand({"-C", name});
    EXPECT_EQ(fullScreen.exitCode, 2);
    EXPECT_FALSE(fullScreen.fullScreen);
  }
}

}  // namespace
}  // namespace orbilex
