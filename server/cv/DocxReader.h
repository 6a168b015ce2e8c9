#pragma once
#include "cv/CvText.h"

#include <string>
#include <vector>

namespace cv {

// The lines of a Word (DOCX) document: paragraphs, list items, table rows and headings (by their
// paragraph style or outline level), in document order. Throws ExtractError("unreadable_file")
// for a file that is not such a document, or one whose parts are too large, too many or nested
// too deeply to be a CV.
std::vector<DocLine> readDocx(const std::string& bytes);

// How table rows come out. `Keep`: every row is one TableRow line whose `cells` hold each cell in
// column order (for documents whose columns carry meaning, such as a criteria table's
// Essential and Desirable columns); tables nested in a cell are then not read.
enum class TableCells { Sort, Keep };
std::vector<DocLine> readDocx(const std::string& bytes, TableCells tables);

} // namespace cv
