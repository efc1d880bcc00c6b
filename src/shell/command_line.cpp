/*
 * Turns the argument list into a CommandLine and carries it out. ParseCommandLine reads what
 * stands before the mode, then hands the same Arguments cursor to that mode's parser, which checks
 * the rest and fills in defaults. Parsing touches no file and prints nothing: a fault comes back
 * as text. RunCommandLine says that fault, or enters the -C directories and then starts the
 * full-screen program or RunMode. RunMode is where exceptions from the modes become messages and
 * exit codes, so a mode can throw from deep inside its work.
 */
#include "shell/command_line.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "exchange/exchange_category.h"
#include "shell/command_failure.h"
#include "shell/export_mode.h"
#include "shell/import_mode.h"
#include "shell/query_mode.h"
#include "shell/sync_mode.h"
#include "support/ascii_case.h"
#include "support/failure.h"
#include "support/platform_error.h"
#include "support/version.h"

namespace orbilex {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be private to this file. An option added to a parser below has to be added
// here by hand.
const std::string_view kUsage =
    "Usage: orbilex [-C DIR]                 the full-screen address book\n"
    "       orbilex [-C DIR] export [--format=tsv|csv|html|vcard|json] [CATEGORY...]\n"
    "       orbilex [-C DIR] import [--format=auto|tsv|csv|html|vcard|json] [--https-as-http] [--approximate] FILE...\n"
    "       orbilex [-C DIR] query TEXT\n"
    "       orbilex [-C DIR] sync [--dry-run] [--approximate] VDIR\n"
    "       orbilex -h | --help | --version\n"
    "\n"
    "  export         write the entries to standard output, newest first\n"
    "  import         add the entries of each FILE (- for standard input) to their categories\n"
    "  query          list the E-Mail entries that contain TEXT, for mutt's query_command\n"
    "  sync           bring the E-Mail entries and the vCard directory VDIR (a vdir) in step, both ways\n"
    "  -C DIR         run as if started in DIR\n"
    "  -h, --help     this usage, on standard output\n"
    "  CATEGORY       email, ftp, telnet or www; all by default (vcard: email only)\n"
    "  --https-as-http  store https links as WWW entries under http://, listing each\n"
    "  --approximate  store a character code page 437 lacks as its nearest look-alike, listing each\n"
    "  --dry-run      say what sync would change, and change nothing\n"
    "\n"
    "Text on standard input and output is UTF-8. See orbilex(1).\n";

namespace {

// A read position over the argument list, shared by reference so that a mode's parser goes on
// where ParseCommandLine stopped. Peek and Take check no bounds: call them only while Done() is
// false.
class Arguments {
 public:
  // Keeps a reference, not a copy, so the list must outlive this object. In return, the references
  // Peek and Take give out stay good after the position moves on.
  explicit Arguments(const std::vector<std::string>& list) : list_(list) {}
  bool Done() const { return at_ >= list_.size(); }
  const std::string& Peek() const { return list_[at_]; }
  const std::string& Take() { return list_[at_++]; }
  // The value of "--name=value" or "--name value"; nothing when the
  // argument is no such option. missing is set when the value is.
  std::optional<std::string> Option(std::string_view name, bool& missing) {
    // Needs an argument at hand, as Peek does. Only an argument that matches moves the position,
    // so after nullopt the caller can still Peek at it for its error message.
    const std::string& argument = Peek();
    if (argument == name) {
      ++at_;
      if (Done()) {
        missing = true;
        return std::string();
      }
      // The next argument is the value whatever it looks like, even if it begins with a dash.
      return Take();
    }
    // The '=' must come right after the name: "--format=csv" has it at index 8 and gives "csv"
    // from index 9, while "--formats" has an 's' there and is no match.
    if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
      ++at_;
      return argument.substr(name.size() + 1);
    }
    return std::nullopt;
  }

 private:
  const std::vector<std::string>& list_;
  std::size_t at_ = 0;
};

// An empty command is what marks the failure; RunCommandLine tests that and not whether the error
// text is empty.
ParsedCommandLine Wrong(std::string error) { return {std::nullopt, std::move(error)}; }

// A lone "-" is not an option, which lets import take it as the name for standard input.
bool IsOption(const std::string& argument) { return argument.size() > 1 && argument[0] == '-'; }

bool IsHelp(const std::string& argument) { return argument == "--help" || argument == "-h"; }

// Takes the command by value, with the -C directories already in it, and returns the completed
// copy.
ParsedCommandLine ParseExport(Arguments& arguments, CommandLine command) {
  command.mode = CommandLine::Mode::Export;
  bool onlyNames = false;
  while (!arguments.Done()) {
    if (!onlyNames && IsOption(arguments.Peek())) {
      bool missing = false;
      if (arguments.Peek() == "--") {
        arguments.Take();
        onlyNames = true;
      } else if (IsHelp(arguments.Peek())) {
        arguments.Take();
        // Help does not end the loop: the arguments after it are still checked, so an unknown
        // option later on is reported instead of the usage.
        command.mode = CommandLine::Mode::Help;
      } else if (std::optional<std::string> name = arguments.Option("--format", missing)) {
        if (missing) return Wrong("--format needs a format");
        const std::optional<ExchangeFormat> format = FormatNamed(*name);
        if (!format) return Wrong("export: no format is named '" + *name + "'");
        // A later --format replaces an earlier one.
        command.format = *format;
      } else {
        return Wrong("export: unknown option '" + arguments.Peek() + "'");
      }
      continue;
    }
    const std::string& name = arguments.Take();
    const std::optional<Category> category = CategoryNamed(name);
    if (!category) return Wrong("export: no category is named '" + name + "' (email, ftp, telnet, www)");
    if (std::find(command.categories.begin(), command.categories.end(), *category) == command.categories.end())
      command.categories.push_back(*category);
  }
  // Checked only after the loop, because --format may follow the categories, as in "export www
  // --format=vcard".
  if (command.format == ExchangeFormat::Vcard) {
    for (Category category : command.categories)
      if (category != Category::Email)
        return Wrong("export: vcard holds E-Mail entries only, not " + std::string(ExchangeName(category)));
    // Has to come before the general default below, which would fill an empty list with all the
    // categories, those vcard cannot hold included.
    if (command.categories.empty()) command.categories.push_back(Category::Email);
  }
  if (command.categories.empty()) command.categories.assign(kAllCategories.begin(), kAllCategories.end());
  return {command, ""};
}

ParsedCommandLine ParseImport(Arguments& arguments, CommandLine command) {
  command.mode = CommandLine::Mode::Import;
  bool onlyFiles = false;
  while (!arguments.Done()) {
    if (!onlyFiles && IsOption(arguments.Peek())) {
      bool missing = false;
      if (arguments.Peek() == "--") {
        arguments.Take();
        onlyFiles = true;
      } else if (IsHelp(arguments.Peek())) {
        arguments.Take();
        command.mode = CommandLine::Mode::Help;
      } else if (arguments.Peek() == "--https-as-http") {
        arguments.Take();
        command.httpsAsHttp = true;
      } else if (arguments.Peek() == "--approximate") {
        arguments.Take();
        command.approximate = true;
      } else if (std::optional<std::string> name = arguments.Option("--format", missing)) {
        if (missing) return Wrong("--format needs a format");
        // "auto" is tested before FormatNamed because it stands for no fixed format. Resetting
        // also undoes an earlier --format, so the last one given counts.
        if (EqualIgnoringAsciiCase(*name, "auto")) {
          command.importFormat.reset();
        } else {
          command.importFormat = FormatNamed(*name);
          if (!command.importFormat) return Wrong("import: no format is named '" + *name + "'");
        }
      } else {
        return Wrong("import: unknown option '" + arguments.Peek() + "'");
      }
      continue;
    }
    // Names are kept in order and repeats are kept too: a file named twice is read twice.
    command.files.push_back(arguments.Take());
  }
  // The mode is tested as well so that "import --help" works without a file.
  if (command.files.empty() && command.mode == CommandLine::Mode::Import)
    return Wrong("import: name a file to import (- for standard input)");
  return {command, ""};
}

ParsedCommandLine ParseQuery(Arguments& arguments, CommandLine command) {
  command.mode = CommandLine::Mode::Query;
  bool onlyText = false;
  // Optional, so that an empty TEXT given as "" counts as given and differs from none at all.
  std::optional<std::string> text;
  while (!arguments.Done()) {
    if (!onlyText && IsOption(arguments.Peek())) {
      if (arguments.Peek() == "--") {
        onlyText = true;
      } else if (IsHelp(arguments.Peek())) {
        command.mode = CommandLine::Mode::Help;
      } else {
        return Wrong("query: unknown option '" + arguments.Peek() + "'");
      }
      // Takes the "--" or help option that the branches above only peeked at; without this the
      // loop would never move on.
      arguments.Take();
      continue;
    }
    if (text) return Wrong("query: one TEXT only (quote a text with spaces)");
    text = arguments.Take();
  }
  if (!text && command.mode == CommandLine::Mode::Query) return Wrong("query: name the TEXT to look for");
  command.text = text.value_or("");
  return {command, ""};
}

ParsedCommandLine ParseSync(Arguments& arguments, CommandLine command) {
  command.mode = CommandLine::Mode::Sync;
  bool onlyNames = false;
  while (!arguments.Done()) {
    if (!onlyNames && IsOption(arguments.Peek())) {
      // Taken before it is known to be valid; the reference is into the argument list, so the
      // error below can still quote it.
      const std::string& option = arguments.Take();
      if (option == "--") {
        onlyNames = true;
      } else if (IsHelp(option)) {
        command.mode = CommandLine::Mode::Help;
      } else if (option == "--dry-run") {
        command.dryRun = true;
      } else if (option == "--approximate") {
        command.approximate = true;
      } else {
        return Wrong("sync: unknown option '" + option + "'");
      }
      continue;
    }
    // The one VDIR is kept in files, so a non-empty list means it has been named already.
    if (!command.files.empty()) return Wrong("sync: one VDIR only");
    command.files.push_back(arguments.Take());
  }
  if (command.files.empty() && command.mode == CommandLine::Mode::Sync)
    return Wrong("sync: name the vCard directory (VDIR) to sync with");
  return {command, ""};
}

}  // namespace

// The first argument that is no option selects the mode, and everything after it belongs to that
// mode's parser. So -C counts only before the mode: "sync -C DIR" is an unknown option of sync.
// With no mode named, the default FullScreen stands.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& list) {
  Arguments arguments(list);
  CommandLine command;
  while (!arguments.Done()) {
    const std::string& argument = arguments.Peek();
    if (IsHelp(argument)) {
      arguments.Take();
      command.mode = CommandLine::Mode::Help;
      // Returns at once, so what follows a leading --help is not looked at, unlike --version,
      // which refuses a further argument.
      return {command, ""};
    }
    if (argument == "--version") {
      arguments.Take();
      if (!arguments.Done()) return Wrong("--version takes no argument: '" + arguments.Peek() + "'");
      command.mode = CommandLine::Mode::Version;
      return {command, ""};
    }
    if (argument == "-C") {
      arguments.Take();
      if (arguments.Done()) return Wrong("-C needs a directory");
      command.directories.push_back(arguments.Take());
      continue;
    }
    // The joined form: "-Cbooks" gives "books". A bare "-C" was dealt with above, so there is a
    // name left after the two characters.
    if (argument.starts_with("-C") && argument.size() > 2) {
      command.directories.push_back(arguments.Take().substr(2));
      continue;
    }
    if (IsOption(argument)) return Wrong("unknown option '" + argument + "'");
    const std::string mode = arguments.Take();
    if (mode == "export") return ParseExport(arguments, command);
    if (mode == "import") return ParseImport(arguments, command);
    if (mode == "query") return ParseQuery(arguments, command);
    if (mode == "sync") return ParseSync(arguments, command);
    return Wrong("unknown mode '" + mode + "' (export, import, query, sync)");
  }
  return {command, ""};
}

namespace {

// The line after the one that names what is wrong with a command line.
constexpr std::string_view kHelpPointer = "Try 'orbilex --help' for the usage.\n";

// Owns its text because FinishOutput empties the string it is given. A failed write leaves as
// OutputFailure, which RunMode catches.
int PrintText(const CommandStreams& streams, std::string text) {
  FinishOutput(streams, text);
  return 0;
}

// Runs what the command line asks for besides the full-screen program. A
// failed file operation stops it as it stops the full-screen program, with
// the same exit code; the message names the file. A standard output that
// takes no more ends it, --help and --version too, with the failure code
// of its error. Running out of memory ends it with kOutOfMemory and one
// line; the import has changed nothing by then unless its journal was on
// disk already, which the next start carries out.
int RunMode(const CommandLine& command, const CommandStreams& streams) {
  try {
    switch (command.mode) {
      case CommandLine::Mode::Help: return PrintText(streams, std::string(kUsage));
      case CommandLine::Mode::Version: return PrintText(streams, "Orbilex " + std::string(kVersionText) + "\n");
      case CommandLine::Mode::Export: return RunExport(command, streams);
      case CommandLine::Mode::Import: return RunImport(command, streams);
      case CommandLine::Mode::Query: return RunQuery(command, streams);
      case CommandLine::Mode::Sync: return RunSync(command, streams);
      // Stands for FullScreen, which RunCommandLine has handled before it calls RunMode.
      default: return 2;
    }
  } catch (const ProgramExit& exit) {
    // An exit without a failure gets no message here: the import, for one, has already said why an
    // input could not be read when it throws one.
    if (exit.failure) Say(streams, DescribeFailure(*exit.failure));
    return exit.exitCode;
  } catch (const OutputFailure& failure) {
    Say(streams, std::string("standard output: ") + std::strerror(failure.error));
    return FailureFromErrno(failure.error);
  } catch (const std::bad_alloc&) {
    Say(streams, "out of memory");
    return kOutOfMemory;
  }
}

}  // namespace

// The full-screen program is called outside RunMode's try block, so exceptions it lets out pass
// through to the caller.
int RunCommandLine(const std::vector<std::string>& arguments, const std::function<int()>& runFullScreen,
                   const CommandStreams& streams) {
  const ParsedCommandLine parsed = ParseCommandLine(arguments);
  if (!parsed.command) {
    Say(streams, parsed.error);
    std::fputs(std::string(kHelpPointer).c_str(), streams.err);
    return 2;
  }
  const CommandLine& command = *parsed.command;
  // --help and --version only print: no directory of -C matters to them.
  const bool printsOnly = command.mode == CommandLine::Mode::Help || command.mode == CommandLine::Mode::Version;
  if (!printsOnly) {
    // Each directory is entered from the one before, so "-C a -C b" ends in a/b. This comes before
    // any mode runs, so relative file names and the VDIR are resolved from the last directory. The
    // first failure stops here, with the earlier changes of directory still in effect.
    for (const std::string& directory : command.directories)
      if (::chdir(directory.c_str()) != 0) {
        Say(streams, "cannot change to directory '" + directory + "': " + std::strerror(errno));
        return 2;
      }
    if (command.mode == CommandLine::Mode::FullScreen) return runFullScreen();
  }
  return RunMode(command, streams);
}

}  // namespace orbilex
