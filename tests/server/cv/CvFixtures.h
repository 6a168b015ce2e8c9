#pragma once
#include "cv/Sections.h"

#include <string>
#include <vector>

// CVs of fictional doctors, written as files in the tests, each with the section every item
// belongs in beside it.
namespace fixtures {

struct ExpectedSection {
    std::string heading; // as the CV writes it; empty: the items stand under no heading
    cv::Section section; // where its items belong
    std::vector<std::string> items;
};

enum class Layout {
    Headings,   // headings and bullet lists
    Tables,     // each section a table of date and entry
    NoHeadings, // plain paragraphs, sorted by what they say
    NhsForm,    // an application form: one-cell heading rows and "Label: value" rows
    TwoColumns, // PDF only: a side bar beside the main column
};

struct FixtureCv {
    std::string name;
    std::vector<std::string> contact; // the lines under the name, all to be removed
    std::vector<ExpectedSection> sections;
    std::vector<ExpectedSection> sideBar; // two-column layout only
    Layout layout = Layout::Headings;
};

FixtureCv st3Applicant();        // core surgical trainee applying for ST3
FixtureCv consultantApplicant(); // senior anaesthetics registrar, long enough for three pages
FixtureCv trustGradeDoctor();    // specialty doctor, CV in tables
FixtureCv foundationDoctor();    // FY2 with no headings at all
FixtureCv formStyleApplicant();  // NHS application form style
std::vector<FixtureCv> all();

// The strings of the contact lines that must not survive (emails, numbers, postcodes, links).
std::vector<std::string> secrets(const FixtureCv& cv);

std::string pdfOf(const FixtureCv& cv);
std::string docxOf(const FixtureCv& cv);
// What a DOC converter prints for the CV: paragraphs a line, blank lines between blocks.
std::string plainTextOf(const FixtureCv& cv);

// A PDF whose pages carry only the given lines of text (one font), for hand-made cases.
std::string simplePdf(const std::vector<std::string>& lines, const std::string& extraTrailer = {});
// A DOCX archive of the given parts (name → content).
std::string zipOf(const std::vector<std::pair<std::string, std::string>>& parts, bool compress = true);

} // namespace fixtures
