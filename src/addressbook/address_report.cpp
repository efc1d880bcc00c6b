#include "addressbook/address_report.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "records/category_storage.h"
#include "support/failure.h"
#include "support/printer_device.h"
#include "support/version.h"

namespace orbilex {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kTwoLineEnds = "\r\n\r\n";
constexpr std::size_t kRuleWidth = 80;
constexpr std::array<char, kRuleWidth> kRuleCharacters = [] {
  std::array<char, kRuleWidth> rule{};
  rule.fill(static_cast<char>(196));
  return rule;
}();
constexpr std::string_view kRule(kRuleCharacters.data(), kRuleWidth);
// Both labels are 19 characters wide, so every value starts in column 20.
constexpr std::string_view kAddressLabel = "INTERNET ADDRESS : ";
constexpr std::string_view kDescriptionLabel = "DESCRIPTION      : ";

constexpr std::string_view kBlanks = "                                        ";
constexpr std::string_view Spaces(std::size_t count) { return kBlanks.substr(0, count); }

// The destinations of the layout. Each takes the report one piece at a
// time, as its parts, hands the piece on at once and checks it.

class FileOutput {
 public:
  explicit FileOutput(TextFile& file) : file_(file) {}
  void Put(std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) IoCheck(file_.Write(part));
  }

 private:
  TextFile& file_;
};

class PrinterOutput {
 public:
  void Put(std::initializer_list<std::string_view> parts) {
    piece_.clear();
    for (std::string_view part : parts) piece_.append(part);
    IoCheck(ThePrinter().Write(piece_));
  }

 private:
  std::string piece_;
};

// The layout, made for each destination, so that the file's copies of the
// fixed parts are compiled for their lengths.
template <typename Output>
void PutReport(Category category, RecordFile& dataFile, Output& output) {
  std::string_view prefix = StorageOf(category).addressPrefix;

  output.Put({kRule, kLineEnd});
  output.Put({Spaces(29), "The Orbilex ", kLineEnd});
  output.Put({Spaces(37), "v", kVersionText, kLineEnd});
  output.Put({Spaces(33), "By Pellworth", kLineEnd});
  output.Put({kRule});  // the first entry's spacing ends this line

  do {
    // Taken where it lies in the read-ahead, and written exactly as stored:
    // nothing padded, cut or wrapped.
    const RecordView record = dataFile.ReadRecordInPlace();
    output.Put({kTwoLineEnds});
    output.Put({kAddressLabel, prefix, record.Address(), kLineEnd});
    output.Put({kDescriptionLabel, record.Description(), kLineEnd});
  } while (!dataFile.AtEnd());
  dataFile.Close();

  output.Put({kTwoLineEnds});
  output.Put({kRule, kLineEnd});
  output.Put({Spaces(18), "Thank You For Using The Orbilex v", kVersionText, kLineEnd});
  output.Put({kRule});  // the last bytes: no line end, nothing after
}

}  // namespace

void WriteAddressReport(Category category, RecordFile& dataFile, TextFile& report) {
  FileOutput output(report);
  PutReport(category, dataFile, output);
}

void PrintAddressReport(Category category, RecordFile& dataFile) {
  PrinterOutput output;
  PutReport(category, dataFile, output);
}

}  // namespace orbilex
