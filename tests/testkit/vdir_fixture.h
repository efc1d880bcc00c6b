#pragma once
// Card files for the sync's tests: a vCard 3.0 of a name, its EMAILs and
// any other lines, as a phone or khard writes one.
#include <initializer_list>
#include <string>
#include <string_view>

namespace orbilex::testkit {

// BEGIN, VERSION:3.0, FN, an EMAIL line for each address, the more lines as
// given (each ending in CR LF), END; CR LF line ends.
std::string Vcard(std::string_view name, std::initializer_list<std::string_view> emails, std::string_view more = "");

}  // namespace orbilex::testkit
