/*
 * Joins the text as given: values go in unescaped, and without a closing CR LF in more, END:VCARD
 * would run onto its last line.
 */
#include "testkit/vdir_fixture.h"

namespace orbilex::testkit {

std::string Vcard(std::string_view name, std::initializer_list<std::string_view> emails, std::string_view more) {
  std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + std::string(name) + "\r\n";
  for (std::string_view email : emails) card += "EMAIL:" + std::string(email) + "\r\n";
  return card + std::string(more) + "END:VCARD\r\n";
}

}  // namespace orbilex::testkit
