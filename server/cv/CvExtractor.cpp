#include "cv/CvExtractor.h"

#include "cv/ContactFilter.h"
#include "cv/DocxReader.h"
#include "cv/PdfReader.h"

namespace cv {

namespace {
// Fewer letters than this is a page of images with perhaps a stray page number.
constexpr std::size_t kMinLetters = 20;
} // namespace

std::optional<CvFormat> formatOfContentType(const std::string& contentType) {
    if (contentType == "application/pdf")
        return CvFormat::Pdf;
    if (contentType == "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
        return CvFormat::Docx;
    if (contentType == "application/msword")
        return CvFormat::Doc;
    return std::nullopt;
}

Extraction extractCv(const std::string& bytes, CvFormat format, const std::string& accountEmail,
                     const DocConverter& converter) {
    if (bytes.empty())
        throw ExtractError("unreadable_file");
    std::vector<DocLine> lines;
    switch (format) {
    case CvFormat::Pdf:
        lines = readPdf(bytes);
        break;
    case CvFormat::Docx:
        lines = readDocx(bytes);
        break;
    case CvFormat::Doc:
        lines = readDoc(bytes, converter);
        break;
    }
    std::size_t letters = 0;
    for (const DocLine& line : lines)
        letters += text::letterCount(line.text);
    if (letters < kMinLetters)
        throw ExtractError("no_text_found");
    Extraction result;
    result.items = sortIntoSections(removeContactDetails(std::move(lines), accountEmail));
    result.bestEffort = format == CvFormat::Doc;
    return result;
}

} // namespace cv
