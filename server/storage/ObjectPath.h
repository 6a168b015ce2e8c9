#pragma once
#include <optional>
#include <string>

// A key inside a bucket, checked to be a plain relative path ("user-id/file.pdf"), never one
// that climbs out with "..", starts at the root or hides control characters.
class ObjectPath {
  public:
    static std::optional<ObjectPath> parse(const std::string& text);
    const std::string& text() const { return _text; }
    const std::string& firstSegment() const { return _first; }
    // The path with each segment percent-encoded, for use inside an address.
    std::string encoded() const;

  private:
    std::string _text;
    std::string _first;
};
