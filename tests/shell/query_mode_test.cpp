// orbilex query TEXT answers a mail client's query command in the format
// mutt reads: a first line it shows as a message, then per match the
// address, a TAB, the name, a TAB and other information.
#include <gtest/gtest.h>

#include "records/category_storage.h"
#include "testkit/command_run.h"
#include "testkit/data_file_fixture.h"
#include "testkit/temp_directory.h"

namespace orbilex {
namespace {

using testkit::RunCommand;

struct QueryResult {
  std::string address, name, other;
  bool operator==(const QueryResult&) const = default;
};

// Reads the output as mutt's query menu does: the first line is a message;
// each further line is cut at its TABs into the address, the name and the
// rest.
std::vector<QueryResult> AsMuttReadsIt(const std::string& out, std::string& message) {
  std::vector<QueryResult> results;
  std::size_t at = out.find('\n');
  message = out.substr(0, at);
  while (at != std::string::npos && at + 1 < out.size()) {
    const std::size_t end = out.find('\n', at + 1);
    const std::string line = out.substr(at + 1, end - at - 1);
    const std::size_t tab = line.find('\t'), second = line.find('\t', tab + 1);
    EXPECT_NE(second, std::string::npos) << line;
    results.push_back({line.substr(0, tab), line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
    at = end;
  }
  return results;
}

void PutBooks() {
  testkit::WriteDataFile(StorageOf(Category::Email).dataFile,
                         {{"jurgen@example.de", "J\x81rgen M\x81ller"},       // ü
                          {"FRANCOIS@example.fr", "Fran\x87ois \x90tienne"},  // ç, É
                          {"smith@example.com", "John\tSmith"},
                          {"nobody@example.org", "\x9a" "ber"}});             // Ü
  // Not an E-Mail entry: never found.
  testkit::WriteDataFile(StorageOf(Category::Www).dataFile, {{"smith.example/", "Smith's page"}});
}

TEST(QueryModeTest, FindsTheAddressOrNameInAnyLetterCaseInMuttsFormat) {
  testkit::TempDirectory directory;
  PutBooks();
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"SMITH", {"smith@example.com"}},
      {"m\u00DCller", {"jurgen@example.de"}},               // Ü finds ü
      {"\u00C7OIS", {"FRANCOIS@example.fr"}},               // Ç finds ç
      {"\u00E9tienne", {"FRANCOIS@example.fr"}},            // é finds É
      {"\u00FCber", {"nobody@example.org"}},                // ü finds Ü
      {"francois@", {"FRANCOIS@example.fr"}},
      {"example.", {"jurgen@example.de", "FRANCOIS@example.fr", "smith@example.com", "nobody@example.org"}},
  };
  for (const auto& [text, addresses] : cases) {
    SCOPED_TRACE(text);
    const testkit::CommandResult result = RunCommand({"query", text});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err, "");
    std::string message;
    std::vector<std::string> found;
    for (const QueryResult& match : AsMuttReadsIt(result.out, message)) {
      found.push_back(match.address);
      EXPECT_EQ(match.other, "");
    }
    EXPECT_EQ(found, addresses);
    EXPECT_EQ(message, "Orbilex: " + std::to_string(addresses.size()) + (addresses.size() == 1 ? " entry" : " entries"));
  }
  std::string message;
  const std::vector<QueryResult> smith = AsMuttReadsIt(RunCommand({"query", "smith"}).out, message);
  // A TAB of the stored text shows as on the screen, so the line keeps its
  // three fields.
  EXPECT_EQ(smith, (std::vector<QueryResult>{{"smith@example.com", "John\u25CBSmith", ""}}));
  EXPECT_EQ(AsMuttReadsIt(RunCommand({"query", "j\u00FCrgen"}).out, message),
            (std::vector<QueryResult>{{"jurgen@example.de", "J\u00FCrgen M\u00FCller", ""}}));
}

TEST(QueryModeTest, NoMatchIsExitCodeOneWithTheMessageLine) {
  testkit::TempDirectory directory;
  PutBooks();
  const testkit::CommandResult result = RunCommand({"query", "page"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "Orbilex: no E-Mail entry matches\n");
  testkit::TempDirectory empty;
  EXPECT_EQ(RunCommand({"query", "x"}).exitCode, 1);
  EXPECT_EQ(testkit::DirectoryNames(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orbilex
