#include "storage/ObjectPath.h"

#include "http/Http.h"

std::optional<ObjectPath> ObjectPath::parse(const std::string& text) {
    if (text.empty() || text.size() > 1024)
        return std::nullopt;
    for (const unsigned char c : text)
        if (c < 0x20 || c == 0x7f || c == '\\')
            return std::nullopt;
    std::size_t start = 0;
    ObjectPath path;
    while (true) {
        const auto slash = text.find('/', start);
        const std::string segment = text.substr(start, slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        if (start == 0)
            path._first = segment;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    path._text = text;
    return path;
}

std::string ObjectPath::encoded() const {
    std::string out;
    std::size_t start = 0;
    while (true) {
        const auto slash = _text.find('/', start);
        out += http::urlEncode(_text.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        out += '/';
        start = slash + 1;
    }
    return out;
}
