#pragma once
// Owner markers as the version of the program before this one wrote them:
// the whole file is one record of version 1, 159 bytes. A stop of that
// version leaves such a marker behind, and this one must still recover it.
#include <string>

namespace orbilex::testkit {

inline std::string BytesOfHex(const std::string& hex) {
  std::string bytes;
  for (std::size_t at = 0; at + 1 < hex.size(); at += 2)
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16)));
  return bytes;
}

// A WWW Add that knows its new entry ("www.new.example", "new") and uses a
// scratch file.
inline const std::string kVersion1AddMarker = BytesOfHex(
    "4f52424c584f574e01030103030f7777772e6e65772e6578616d706c65000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000000000000000000000036e6577000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000007ea9d082");
// A TELNET Delete rebuilding its data file from the scratch file.
inline const std::string kVersion1DeleteMarker = BytesOfHex(
    "4f52424c584f574e010202020100000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000004a502fbc");

}  // namespace orbilex::testkit
