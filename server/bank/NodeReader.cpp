#include "bank/NodeReader.h"

#include "bank/ProblemLog.h"
#include "bank/Vocabulary.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <set>

namespace panelwise::bank {

namespace {

std::string quoted(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

} // namespace

std::string trimmed(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && isSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isSpace(text.back())) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

NodeReader::NodeReader(YAML::Node node, std::string what, ProblemLog& log)
    : _node(std::move(node)), _what(std::move(what)), _log(log) {
    if (!_node.IsMap()) {
        _log.add(_node.Mark(), _what + " must be a mapping of fields");
    }
}

int NodeReader::line() const {
    const YAML::Mark mark = _node.Mark();
    return mark.is_null() ? 0 : mark.line + 1;
}

YAML::Node NodeReader::field(std::string_view key, bool required) {
    if (!_node.IsMap()) {
        return YAML::Node(YAML::NodeType::Undefined);
    }
    const YAML::Node& self = _node; // the const subscript never inserts the key
    YAML::Node value = self[std::string(key)];
    if (!value.IsDefined() || value.IsNull()) {
        if (required) {
            _log.add(_node.Mark(), _what + ": missing field " + quoted(key));
        }
        return YAML::Node(YAML::NodeType::Undefined);
    }
    return value;
}

void NodeReader::wrongType(const YAML::Node& value, std::string_view key, std::string_view expected) {
    _log.add(value.Mark(), _what + ": field " + quoted(key) + " must be " + std::string(expected));
}

std::optional<std::string> NodeReader::scalarText(const YAML::Node& value, std::string_view key) {
    if (!value.IsScalar()) {
        wrongType(value, key, "a text");
        return std::nullopt;
    }
    std::string text = trimmed(value.Scalar());
    if (text.empty()) {
        _log.add(value.Mark(), _what + ": field " + quoted(key) + " is empty");
        return std::nullopt;
    }
    return text;
}

std::string NodeReader::text(std::string_view key) {
    const YAML::Node value = field(key, true);
    if (!value.IsDefined()) {
        return {};
    }
    return scalarText(value, key).value_or(std::string());
}

std::optional<std::string> NodeReader::optionalText(std::string_view key) {
    const YAML::Node value = field(key, false);
    if (!value.IsDefined()) {
        return std::nullopt;
    }
    return scalarText(value, key);
}

int NodeReader::integer(std::string_view key) {
    const YAML::Node value = field(key, true);
    int result = 0;
    if (!value.IsDefined()) {
        return vocabulary::unreadNumber;
    }
    if (!(value.IsScalar() && YAML::convert<int>::decode(value, result))) {
        wrongType(value, key, "a whole number");
        return vocabulary::unreadNumber;
    }
    return result;
}

bool NodeReader::flag(std::string_view key) {
    const YAML::Node value = field(key, true);
    bool result = false;
    if (value.IsDefined() && !(value.IsScalar() && YAML::convert<bool>::decode(value, result))) {
        wrongType(value, key, "true or false");
    }
    return result;
}

std::optional<bool> NodeReader::optionalFlag(std::string_view key) {
    const YAML::Node value = field(key, false);
    bool result = false;
    if (!value.IsDefined()) {
        return std::nullopt;
    }
    if (!(value.IsScalar() && YAML::convert<bool>::decode(value, result))) {
        wrongType(value, key, "true or false");
        return std::nullopt;
    }
    return result;
}

std::vector<std::string> NodeReader::textList(std::string_view key) {
    std::vector<std::string> result;
    const YAML::Node list = sequence(key);
    for (const YAML::Node& item : list) {
        if (auto text = scalarText(item, key)) {
            result.push_back(std::move(*text));
        }
    }
    return result;
}

YAML::Node NodeReader::sequence(std::string_view key, bool required) {
    const YAML::Node value = field(key, required);
    if (value.IsDefined() && !value.IsSequence()) {
        wrongType(value, key, "a list");
        return YAML::Node(YAML::NodeType::Undefined);
    }
    return value;
}

YAML::Node NodeReader::mapping(std::string_view key, bool required) {
    const YAML::Node value = field(key, required);
    if (value.IsDefined() && !value.IsMap()) {
        wrongType(value, key, "a mapping of fields");
        return YAML::Node(YAML::NodeType::Undefined);
    }
    return value;
}

void NodeReader::allowOnly(std::initializer_list<std::string_view> allowed) {
    if (!_node.IsMap()) {
        return;
    }
    std::set<std::string> seen;
    for (const auto& entry : _node) {
        const std::string key = entry.first.Scalar();
        if (!seen.insert(key).second) {
            _log.add(entry.first.Mark(), _what + ": field " + quoted(key) + " appears twice");
        } else if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
            _log.add(entry.first.Mark(), _what + ": unknown field " + quoted(key));
        }
    }
}

} // namespace panelwise::bank
