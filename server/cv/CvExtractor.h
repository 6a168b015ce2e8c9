#pragma once
#include "cv/DocReader.h"
#include "cv/SectionSorter.h"

#include <string>
#include <vector>

namespace cv {

enum class CvFormat { Pdf, Docx, Doc };

struct Extraction {
    std::vector<SortedItem> items;
    // Read less reliably than the other formats (DOC, through its converter).
    bool bestEffort = false;
    // The words of the name at the head of the CV (the sorter leaves that line out), so that
    // nothing sent elsewhere about the items carries them.
    std::vector<std::string> nameWords;
};

// The format named by a stored content type, or none for a type that is not a CV's.
std::optional<CvFormat> formatOfContentType(const std::string& contentType);

// Reads a CV file and sorts what it says into sections, without any contact details. Throws
// ExtractError: "no_text_found" when the file holds no text (a scanned image), "unreadable_file"
// when it is damaged, encrypted or not what its type says.
Extraction extractCv(const std::string& bytes, CvFormat format, const std::string& accountEmail,
                     const DocConverter& converter = {});

} // namespace cv
