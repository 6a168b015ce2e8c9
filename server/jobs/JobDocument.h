#pragma once
#include <string>
#include <vector>

namespace jobs {

// One cell of a row as a job document lays it out. `position` says which column it stands in:
// the column's number for Word tables, pasted tab-separated text and DOC tables, the left edge
// in points for PDF, where empty cells leave no trace.
struct Cell {
    std::string text;
    double position = 0;
};

// One line of a job document: a paragraph is a row of one cell; a table row keeps its cells.
struct Row {
    std::vector<Cell> cells;
    bool table = false;      // read from a table (or tab- or gap-separated columns)
    bool heading = false;    // styled as a heading, set larger or bold
    bool listItem = false;   // a bullet or numbered item
    bool pdfColumns = false; // cell positions are points, not column numbers
    std::string text() const;
};

// Stored documents as rows. Each throws cv::ExtractError: "unreadable_file" for a damaged,
// encrypted or mislabelled file, "conversion_timed_out" / "converter_missing" from the DOC
// converter.
std::vector<Row> rowsOfPdf(const std::string& bytes);
std::vector<Row> rowsOfDocx(const std::string& bytes);
std::vector<Row> rowsOfDoc(const std::string& bytes);
// Text as a candidate pastes it from a web page or a Word file: a line a row, tabs between cells.
std::vector<Row> rowsOfText(const std::string& text);

// Leading bullet characters and numbering removed; empty when nothing else is left.
std::string withoutBullet(const std::string& text);
bool startsWithBullet(const std::string& text);

} // namespace jobs
