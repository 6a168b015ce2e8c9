#include "cv/CvText.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace cv::text {

namespace {
// Length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes there are not one.
std::size_t sequenceLength(const std::string& s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    std::size_t length = 0;
    std::uint32_t cp = 0;
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0) {
        length = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        length = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        length = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (i + length > s.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    const bool overlong =
        (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return length;
}
} // namespace

std::string sanitise(const std::string& in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size();) {
        const std::size_t length = sequenceLength(in, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (length == 1 && (c < 0x20 || c == 0x7F) && c != '\t' && c != '\n')
            out += ' ';
        else
            out.append(in, i, length);
        i += length;
    }
    return out;
}

std::string squeeze(const std::string& in) {
    // No-break, thin, figure and other spaces of Unicode, as word processors scatter them.
    static const char* const kSpaces[] = {"\xC2\xA0",     "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
                                          "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
                                          "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A",
                                          "\xE2\x80\xAF", "\xE3\x80\x80", "\xEF\xBB\xBF", "\xE2\x80\x8B"};
    std::string out;
    out.reserve(in.size());
    bool space = true; // drops leading spaces
    for (std::size_t i = 0; i < in.size();) {
        bool isSpace = std::isspace(static_cast<unsigned char>(in[i])) != 0;
        std::size_t length = 1;
        if (!isSpace && static_cast<unsigned char>(in[i]) >= 0x80) {
            for (const char* candidate : kSpaces) {
                const std::string_view sv(candidate);
                if (in.compare(i, sv.size(), sv) == 0) {
                    isSpace = true;
                    length = sv.size();
                    break;
                }
            }
        }
        if (isSpace) {
            if (!space)
                out += ' ';
            space = true;
        } else {
            out.append(in, i, length);
            space = false;
        }
        i += length;
    }
    if (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

std::string lower(const std::string& in) {
    std::string out = in;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::vector<std::string> words(const std::string& in) {
    std::vector<std::string> out;
    std::string current;
    for (char c : in) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!current.empty())
                out.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

std::size_t letterCount(const std::string& in) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (std::isalpha(c) || (c >= 0xC0 && c != 0xEF)) // lead bytes of non-ASCII code points
            ++count;
    }
    return count;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace cv::text
