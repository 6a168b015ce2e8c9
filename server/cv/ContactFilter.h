#pragma once
#include "cv/CvText.h"

#include <string>
#include <vector>

namespace cv {

// Removes what identifies or reaches the candidate before anything is sorted or stored: email
// addresses (the account's own, and any other), phone numbers, postal address and postcode
// lines, dates of birth, GMC numbers and links to personal pages. Lines left with nothing but
// their labels ("Tel:") go too. The name at the top is the sorter's to drop, as only it knows
// whether a first line is a heading.
std::vector<DocLine> removeContactDetails(std::vector<DocLine> lines, const std::string& accountEmail);

namespace contact {
// Exposed for tests: one line with its contact details taken out (empty when nothing is left).
std::string scrubLine(const std::string& line, const std::string& accountEmail);
bool hasPostcode(const std::string& line);
// "Curriculum vitae" and the like, as a document's title.
bool isTitleLine(const std::string& line);
// The candidate's name as a CV's first line: a few capitalised words, perhaps with a title and
// letters after it ("Dr Amara Okafor MBChB MRCP").
bool looksLikeName(const std::string& line);
} // namespace contact

} // namespace cv
