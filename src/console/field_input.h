#pragma once
// Typed input: the bounded field editor of the Add and Delete forms, and the
// console line input of the search prompt with its erase and recall keys.
// Both echo at the cursor through the console output and read with ReadKey.
// Both take pasted text as typed characters, up to their limit; a paste
// holds no line end or other control code, so it never ends or edits them.
#include <string>

namespace orbilex {

// Reads at most maxLength codes (1 to 255). Enter returns what was typed,
// Esc returns the empty text. Every code but 8, 13 and 27 is taken as typed,
// the two codes of an extended key included.
std::string ReadField(int maxLength);

// Reads one line of up to 126 codes, each 32 or above, ended only by Enter.
// The line buffer lasts for the whole run, so Ctrl-D and Ctrl-F can recall
// the previous line.
std::string ReadLine();

// Empties the line buffer; done once when the text screen is set up.
void ResetLineInput();

}  // namespace orbilex
