#include "cv/PdfReader.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace cv {

namespace {
// A CV is a few pages; anything longer is read only this far.
constexpr int kMaxPages = 40;

struct Word {
    std::string text;
    double left, right, top, bottom, size;
    bool bold;
    bool spaceAfter;
};

struct Line {
    std::vector<Word> words;
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    double size() const {
        double total = 0;
        for (const Word& w : words)
            total += w.size;
        return words.empty() ? 0 : total / static_cast<double>(words.size());
    }
    bool bold() const {
        return std::all_of(words.begin(), words.end(), [](const Word& w) { return w.bold; });
    }
    void add(Word w) {
        left = std::min(left, w.left);
        right = std::max(right, w.right);
        top = std::min(top, w.top);
        bottom = std::max(bottom, w.bottom);
        words.push_back(std::move(w));
    }
    std::string text() const {
        std::string out;
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (i > 0) {
                const double gap = words[i].left - words[i - 1].right;
                if (words[i - 1].spaceAfter || gap > 0.15 * std::max(words[i].size, 1.0))
                    out += ' ';
            }
            out += words[i].text;
        }
        return out;
    }
};

void quiet(const std::string&, void*) {}

// Words of one page grouped into lines: a word joins the line whose vertical middle it shares.
std::vector<Line> linesOf(std::vector<Word> words) {
    std::sort(words.begin(), words.end(),
              [](const Word& a, const Word& b) { return a.top != b.top ? a.top < b.top : a.left < b.left; });
    std::vector<Line> lines;
    for (Word& w : words) {
        const double middle = (w.top + w.bottom) / 2;
        Line* home = nullptr;
        // Only the last few lines can share this word's height, as the words come top to bottom.
        for (std::size_t k = lines.size(); k > 0 && k + 4 > lines.size(); --k) {
            Line& candidate = lines[k - 1];
            const double height = candidate.bottom - candidate.top;
            if (std::abs(middle - (candidate.top + candidate.bottom) / 2) < std::max(height, 1.0) * 0.5) {
                home = &candidate;
                break;
            }
        }
        if (!home) {
            lines.emplace_back();
            home = &lines.back();
        }
        home->add(std::move(w));
    }
    for (Line& line : lines)
        std::sort(line.words.begin(), line.words.end(),
                  [](const Word& a, const Word& b) { return a.left < b.left; });
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.top < b.top; });
    return lines;
}

// Splits a line at wide horizontal gaps: text of two columns that happens to sit at one height.
std::vector<Line> splitAtGaps(const Line& line, double gutter) {
    Line left, right;
    for (const Word& w : line.words)
        ((w.left + w.right) / 2 < gutter ? left : right).add(w);
    std::vector<Line> out;
    if (!left.words.empty())
        out.push_back(std::move(left));
    if (!right.words.empty())
        out.push_back(std::move(right));
    return out;
}

// The x position of an empty vertical strip that divides the page's text into two columns, or a
// negative value when the page is one column. Lines that cross it (a name set across the top)
// are allowed, as long as they are few.
double findGutter(const std::vector<Line>& lines, double pageWidth) {
    if (lines.size() < 6 || pageWidth <= 0)
        return -1;
    const int slots = static_cast<int>(pageWidth / 2) + 1;
    std::vector<int> crossings(static_cast<std::size_t>(slots), 0);
    for (const Line& line : lines)
        for (const Word& w : line.words)
            for (int s = std::max(0, static_cast<int>(w.left / 2));
                 s <= std::min(slots - 1, static_cast<int>(w.right / 2)); ++s)
                ++crossings[static_cast<std::size_t>(s)];
    // Words that leave a gap of at least 12 points between them and cross few lines.
    // The emptiest strip wins: a real gutter is crossed by a spanning title or two, while a strip
    // inside a column with a ragged edge is crossed by many of its longer lines.
    const int allowed = std::max(1, static_cast<int>(lines.size() / 12));
    int bestStart = -1, bestLength = 0;
    const int from = static_cast<int>(slots * 0.2), to = static_cast<int>(slots * 0.8);
    for (int limit = 0; limit <= allowed && bestLength < 4; ++limit) {
        bestStart = -1;
        bestLength = 0;
        int start = -1;
        for (int s = from; s <= to; ++s) {
            const bool open = crossings[static_cast<std::size_t>(s)] <= limit;
            if (open && start < 0)
                start = s;
            if ((!open || s == to) && start >= 0) {
                const int length = (open ? s + 1 : s) - start;
                if (length > bestLength) {
                    bestLength = length;
                    bestStart = start;
                }
                start = -1;
            }
        }
    }
    // Columns set closer than 8 points apart would not be read as two by a person either.
    if (bestLength < 4)
        return -1;
    const double gutter = (bestStart + bestLength / 2.0) * 2;
    std::size_t leftLines = 0, rightLines = 0;
    for (const Line& line : lines) {
        if (line.right < gutter)
            ++leftLines;
        else if (line.left > gutter)
            ++rightLines;
    }
    // Two real columns each hold a share of the lines; a ragged right margin does not.
    if (leftLines < 3 || rightLines < 3)
        return -1;
    return gutter;
}

// Lines in reading order: between lines that span the gutter, the left column, then the right.
std::vector<Line> readingOrder(const std::vector<Line>& lines, double gutter) {
    if (gutter < 0)
        return lines;
    std::vector<Line> out, left, right;
    auto flush = [&]() {
        out.insert(out.end(), left.begin(), left.end());
        out.insert(out.end(), right.begin(), right.end());
        left.clear();
        right.clear();
    };
    for (const Line& line : lines) {
        // A line spans the page when its text runs on across the gutter; two columns' lines that
        // share a height leave a wide gap there.
        bool crosses = false;
        for (std::size_t k = 0; k < line.words.size() && !crosses; ++k) {
            const Word& w = line.words[k];
            if (w.left < gutter && w.right > gutter)
                crosses = true;
            else if (k + 1 < line.words.size() && w.right <= gutter && line.words[k + 1].left >= gutter)
                crosses = line.words[k + 1].left - w.right < 8;
        }
        if (crosses) {
            flush();
            out.push_back(line);
            continue;
        }
        for (Line& part : splitAtGaps(line, gutter))
            (part.right <= gutter ? left : right).push_back(std::move(part));
    }
    flush();
    return out;
}

double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
    return values[values.size() / 2];
}

bool boldFont(const std::string& name) {
    const std::string lowered = text::lower(name);
    return lowered.find("bold") != std::string::npos || lowered.find("black") != std::string::npos ||
           lowered.find("heavy") != std::string::npos || lowered.find("semibold") != std::string::npos;
}
} // namespace

std::vector<DocLine> readPdf(const std::string& bytes) {
    static std::once_flag quietOnce;
    std::call_once(quietOnce, [] { poppler::set_debug_error_function(quiet, nullptr); });
    // Some writers put a few bytes before the header; more than that is not a PDF.
    const std::size_t header = bytes.find("%PDF-");
    if (header == std::string::npos || header > 1024 || bytes.size() > static_cast<std::size_t>(INT32_MAX))
        throw ExtractError("unreadable_file");
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), static_cast<int>(bytes.size())));
    if (!document || document->is_locked())
        throw ExtractError("unreadable_file");

    std::vector<DocLine> out;
    const int pages = std::min(document->pages(), kMaxPages);
    for (int p = 0; p < pages; ++p) {
        std::unique_ptr<poppler::page> page(document->create_page(p));
        if (!page)
            continue;
        std::vector<Word> words;
        for (const poppler::text_box& box : page->text_list(poppler::page::text_list_include_font)) {
            const poppler::rectf r = box.bbox();
            const auto utf8 = box.text().to_utf8();
            std::string word = text::squeeze(text::sanitise(std::string(utf8.begin(), utf8.end())));
            if (word.empty() || !(r.width() >= 0) || !(r.height() >= 0))
                continue;
            const double size = box.has_font_info() ? box.get_font_size() : r.height();
            words.push_back({std::move(word), r.left(), r.right(), r.top(), r.bottom(),
                             std::isfinite(size) && size > 0 ? size : r.height(),
                             box.has_font_info() && boldFont(box.get_font_name()), box.has_space_after()});
        }
        const std::vector<Line> lines = linesOf(std::move(words));
        const double width = page->page_rect().width();
        const std::vector<Line> ordered = readingOrder(lines, findGutter(lines, width));

        std::vector<double> sizes, gaps;
        for (const Line& line : ordered)
            sizes.push_back(line.size());
        const double bodySize = median(sizes);
        for (std::size_t i = 1; i < ordered.size(); ++i)
            if (ordered[i].top > ordered[i - 1].bottom)
                gaps.push_back(ordered[i].top - ordered[i - 1].bottom);
        const double usualGap = median(gaps);

        for (std::size_t i = 0; i < ordered.size(); ++i) {
            const Line& line = ordered[i];
            DocLine doc;
            doc.text = text::squeeze(line.text());
            if (doc.text.empty())
                continue;
            doc.emphasised = line.size() > bodySize * 1.12 || (line.bold() && !line.words.empty());
            if (i == 0) {
                // The first line of a later page may carry on the sentence the page before ended.
                doc.gapBefore = p == 0;
            } else {
                const Line& before = ordered[i - 1];
                const double gap = line.top - before.bottom;
                const bool sameColumn = std::abs(line.left - before.left) < 40 || line.top > before.top;
                doc.gapBefore =
                    !sameColumn || gap > std::max(usualGap * 1.6, line.size() * 0.6) || line.top < before.top;
                // A line that ran close to the right edge of its column was wrapped by the writer.
                double columnRight = before.right;
                for (std::size_t k = (i > 8 ? i - 8 : 0); k < ordered.size() && k < i + 8; ++k)
                    if (std::abs(ordered[k].left - before.left) < 40)
                        columnRight = std::max(columnRight, ordered[k].right);
                const double columnWidth = columnRight - before.left;
                doc.continues = !doc.gapBefore && columnWidth > 0 &&
                                before.right > columnRight - columnWidth * 0.18 &&
                                std::abs(line.size() - before.size()) < 0.5;
            }
            out.push_back(std::move(doc));
        }
    }
    return out;
}

} // namespace cv
