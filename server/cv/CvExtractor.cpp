#include "cv/CvExtractor.h"

#include "cv/ContactFilter.h"
#include "cv/DocxReader.h"
#include "cv/PdfReader.h"

#include <algorithm>
#include <cctype>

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
    std::vector<DocLine> kept = removeContactDetails(std::move(lines), accountEmail);
    const auto first = std::find_if(kept.begin(), kept.end(),
                                    [](const DocLine& line) { return !text::squeeze(line.text).empty(); });
    if (first != kept.end() && contact::looksLikeName(text::squeeze(first->text)))
        for (const std::string& word : text::words(first->text)) {
            std::string w;
            for (char c : word)
                if (std::isalpha(static_cast<unsigned char>(c)) || c == '-' || c == '\'' ||
                    static_cast<unsigned char>(c) >= 0x80)
                    w += c;
            // Titles and letters after the name ("Dr", "MRCP") identify nobody.
            const bool letters = std::count_if(w.begin(), w.end(), [](char c) {
                                     return std::isupper(static_cast<unsigned char>(c));
                                 }) > 1;
            const std::string l = text::lower(w);
            if (w.size() >= 2 && !letters && l != "dr" && l != "mr" && l != "mrs" && l != "ms" &&
                l != "miss" && l != "prof" && l != "professor")
                result.nameWords.push_back(w);
        }
    result.items = sortIntoSections(std::move(kept));
    result.bestEffort = format == CvFormat::Doc;
    return result;
}

} // namespace cv
