#pragma once
// What a one-page PDF from the print service's text filter shows, line by
// line, in UTF-8. The filter draws with an embedded TrueType font through
// glyph numbers (Identity-H) and gives the PDF no character map, so text
// extractors such as pdftotext hand back the glyph numbers themselves, and
// those below 32 as control characters (the glyphs of & ' ( ) * become line
// breaks or spaces). Here every glyph of the page's text-showing operators
// is read back through the embedded font's own cmap table and put where it
// is drawn: lines by their height on the page (a skipped line pitch is a
// blank line), columns by the font's advance from the leftmost glyph.
// Lines before the first drawn one are blank paper and are not reported.
#include <string>
#include <vector>

namespace orbilex::testkit {

// False, with the reason in problem, for a PDF outside what this reads:
// more than one page, more than one font program, a font that is not an
// Identity-encoded TrueType CID font, or objects it cannot find.
bool ReadPdfText(const std::string& pdf, std::vector<std::string>& lines, std::string& problem);

}  // namespace orbilex::testkit
