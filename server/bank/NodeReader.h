#pragma once

#include <yaml-cpp/node/node.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace panelwise::bank {

class ProblemLog;

// Reads the fields of one YAML mapping with the content format's typing rules. A field that is
// missing or of the wrong type is logged (with its line) and read as an empty value, so reading
// goes on and every fault of the file is reported in one run.
class NodeReader {
  public:
    // `what` names the mapping in messages, e.g. "question ST3-CLN-01".
    NodeReader(YAML::Node node, std::string what, ProblemLog& log);

    bool isMapping() const { return _node.IsMap(); }
    int line() const;
    void rename(std::string what) { _what = std::move(what); }

    std::string text(std::string_view key);
    std::optional<std::string> optionalText(std::string_view key);
    // vocabulary::unreadNumber when missing or not a whole number.
    int integer(std::string_view key);
    bool flag(std::string_view key);
    std::optional<bool> optionalFlag(std::string_view key);
    std::vector<std::string> textList(std::string_view key);
    // A list of nodes (mappings or scalars) for the caller to read; an invalid node when missing.
    YAML::Node sequence(std::string_view key, bool required = true);
    YAML::Node mapping(std::string_view key, bool required = true);

    // Logs every key that is not in `allowed`, and every key that appears twice (YAML readers
    // keep one of the two silently, so a pasted block would lose content without a word).
    void allowOnly(std::initializer_list<std::string_view> allowed);

  private:
    YAML::Node field(std::string_view key, bool required);
    void wrongType(const YAML::Node& value, std::string_view key, std::string_view expected);
    std::optional<std::string> scalarText(const YAML::Node& value, std::string_view key);

    YAML::Node _node;
    std::string _what;
    ProblemLog& _log;
};

// A scalar's text without the surrounding white space that folded and literal blocks add.
std::string trimmed(std::string_view text);

} // namespace panelwise::bank
