/*
 * Writes the parts of the list screens that vary, with the version and title at fixed places and
 * the entries wherever the cursor stands.
 */
#include "addressbook/list_window.h"

#include "console/text_screen.h"
#include "support/version.h"

namespace orbilex {

void WriteListVersion() {
  MoveCursor(kListVersionColumn, kListVersionRow);
  WriteText(kVersionText);
  WriteLine();
}

void WriteListTitle(std::string_view title) {
  MoveCursor(kListTitleColumn, kListTitleRow);
  WriteText(title);
  WriteLine();
}

// Sets only the foreground, so the caller chooses the background first.
void WriteEntryLines(std::string_view addressLabel, std::string_view descriptionLabel, std::string_view prefix,
                     const AddressRecord& record) {
  SetForeground(12);
  WriteText(addressLabel);
  SetForeground(10);
  WriteText(prefix);
  WriteText(record.Address());
  WriteLine();
  SetForeground(12);
  WriteText(descriptionLabel);
  SetForeground(10);
  WriteText(record.Description());
  WriteLine();
}

}  // namespace orbilex
