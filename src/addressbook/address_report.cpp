#include "addressbook/address_report.h"

#include <string>

#include "records/category_storage.h"
#include "support/version.h"

namespace orbilex {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kRuleCharacter = static_cast<char>(196);
constexpr std::size_t kRuleWidth = 80;
// Both labels are 19 characters wide, so every value starts in column 20.
constexpr std::string_view kAddressLabel = "INTERNET ADDRESS : ";
constexpr std::string_view kDescriptionLabel = "DESCRIPTION      : ";

std::string Spaces(std::size_t count) { return std::string(count, ' '); }

std::string Rule() { return std::string(kRuleWidth, kRuleCharacter); }

template <typename... Pieces>
std::string Joined(const Pieces&... pieces) {
  std::string text;
  (text.append(pieces), ...);
  return text;
}

}  // namespace

void WriteAddressReport(Category category, RecordFile& dataFile, ReportOutput& output) {
  std::string_view prefix = StorageOf(category).addressPrefix;

  output.Put(Joined(Rule(), kLineEnd));
  output.Put(Joined(Spaces(29), "The Orbilex ", kLineEnd));
  output.Put(Joined(Spaces(37), "v", kVersionText, kLineEnd));
  output.Put(Joined(Spaces(33), "By Pellworth", kLineEnd));
  output.Put(Rule());  // the first entry's spacing ends this line

  AddressRecord record;
  do {
    dataFile.ReadRecord(record);
    output.Put(Joined(kLineEnd, kLineEnd));
    // Written exactly as stored: nothing padded, cut or wrapped.
    output.Put(Joined(kAddressLabel, prefix, record.Address(), kLineEnd));
    output.Put(Joined(kDescriptionLabel, record.Description(), kLineEnd));
  } while (!dataFile.AtEnd());
  dataFile.Close();

  output.Put(Joined(kLineEnd, kLineEnd));
  output.Put(Joined(Rule(), kLineEnd));
  output.Put(Joined(Spaces(18), "Thank You For Using The Orbilex v", kVersionText, kLineEnd));
  output.Put(Rule());  // the last bytes: no line end, nothing after
}

}  // namespace orbilex
