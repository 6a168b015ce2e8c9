#pragma once
#include <stdexcept>
#include <string>
#include <vector>

namespace cv {

// One line of a document as its reader saw it, before anything is sorted. Readers say what they
// know about the layout; the sorter decides what is a heading and where an item ends.
struct DocLine {
    enum class Kind { Paragraph, ListItem, TableRow, Heading };
    std::string text;
    Kind kind = Kind::Paragraph;
    // The reader saw a gap before this line (a blank line, extra space above it).
    bool gapBefore = false;
    // The line carries on the sentence of the line before (the previous line was wrapped).
    bool continues = false;
    // Set in large or bold type: possibly a heading, if its words name a section.
    bool emphasised = false;
    // A table row read with its cells kept (readDocx with TableCells::Keep): every cell's text in
    // column order, empty cells included, a cell's paragraphs separated by newlines.
    std::vector<std::string> cells = {};
};

// Why a file could not be read. `code` is the rule code the function answers with.
class ExtractError : public std::runtime_error {
  public:
    explicit ExtractError(std::string code) : std::runtime_error(code), _code(std::move(code)) {}
    const std::string& code() const { return _code; }

  private:
    std::string _code;
};

namespace text {
// Valid UTF-8: every byte that is not part of a well-formed sequence becomes U+FFFD, and control
// characters other than tab become spaces.
std::string sanitise(const std::string& in);
// Spaces of every kind folded into single ASCII spaces, trimmed at both ends.
std::string squeeze(const std::string& in);
std::string lower(const std::string& in);
std::vector<std::string> words(const std::string& in);
// Number of letters (ASCII letters and any non-ASCII code point).
std::size_t letterCount(const std::string& in);
bool startsWith(const std::string& text, const std::string& prefix);
} // namespace text

} // namespace cv
