/*
 * Checks and merges a profile's section lists, held as JSON objects that map section keys to
 * arrays of {id, text, verified} items. normaliseSections checks submitted sections and rebuilds
 * them with squeezed text and boolean flags, and returns nullopt for the whole input if any item
 * or key is bad. mergeExtraction keeps only the stored items marked verified, then adds each
 * extracted item whose text doesn't match a confirmed one, under a fresh unused id. Both write
 * sections in kAllSections order and leave out empty ones.
 */
#include "cv/ProfileSections.h"

#include "cv/CvText.h"

#include <map>
#include <set>

namespace cv {

namespace {
using nlohmann::json;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "é", stored as two bytes,
// counts as one.
std::size_t characters(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Key for matching texts regardless of case and repeated whitespace.
std::string comparable(const std::string& s) {
    return text::lower(text::squeeze(s));
}
} // namespace

std::optional<json> normaliseSections(const json& sections) {
    if (!sections.is_object())
        return std::nullopt;
    json out = json::object();
    std::set<std::string> ids;
    std::size_t count = 0;
    // Stored in the profile's own order, whatever order the keys came in.
    for (Section section : kAllSections) {
        const auto found = sections.find(keyOf(section));
        if (found == sections.end())
            continue;
        if (!found->is_array())
            return std::nullopt;
        json items = json::array();
        for (const json& item : *found) {
            if (!item.is_object() || !item.contains("id") || !item["id"].is_string() ||
                !item.contains("text") || !item["text"].is_string())
                return std::nullopt;
            const std::string id = item["id"].get<std::string>();
            const std::string itemText = text::squeeze(item["text"].get<std::string>());
            // Ids must be unique across all sections; count is shared across sections and, because
            // of short-circuiting, rises only for items that passed the earlier checks.
            if (id.empty() || characters(id) > kMaxItemIdCharacters || text::sanitise(id) != id ||
                itemText.empty() || characters(itemText) > kMaxSavedItemCharacters ||
                text::sanitise(itemText) != itemText || !ids.insert(id).second || ++count > kMaxProfileItems)
                return std::nullopt;
            // Only a boolean true makes the item verified; an absent flag or any other value
            // stores false.
            const auto verified = item.find("verified");
            items.push_back({{"id", id},
                             {"text", itemText},
                             {"verified", verified != item.end() && *verified == json(true)}});
        }
        if (!items.empty())
            out[keyOf(section)] = std::move(items);
    }
    // Unknown keys are checked after the known sections, so one stray key rejects an otherwise
    // valid object.
    for (const auto& [key, value] : sections.items())
        if (!sectionFromKey(key))
            return std::nullopt;
    return out;
}

json mergeExtraction(const json& stored, const std::vector<SortedItem>& items,
                     const std::function<std::string()>& newId, std::size_t& added) {
    added = 0;
    std::map<std::string, json> kept;
    std::set<std::string> confirmedTexts, ids;
    if (stored.is_object()) {
        for (const auto& [key, list] : stored.items()) {
            if (!sectionFromKey(key) || !list.is_array())
                continue;
            for (const json& item : list) {
                // Unconfirmed stored items are dropped here, so a fresh extraction replaces them.
                if (!item.is_object() || item.value("verified", json()) != json(true) ||
                    !item.contains("text") || !item["text"].is_string() || !item.contains("id") ||
                    !item["id"].is_string())
                    continue;
                kept[key].push_back(item);
                confirmedTexts.insert(comparable(item["text"].get<std::string>()));
                ids.insert(item["id"].get<std::string>());
            }
        }
    }
    for (const SortedItem& item : items) {
        // Filters only against confirmed texts; two equal extracted items are both added.
        if (confirmedTexts.count(comparable(item.text)))
            continue;
        std::string id = newId();
        // Draws again until the id is unused by any kept or newly added item.
        while (!ids.insert(id).second)
            id = newId();
        kept[keyOf(item.section)].push_back({{"id", id}, {"text", item.text}, {"verified", false}});
        ++added;
    }
    json out = json::object();
    for (Section section : kAllSections) {
        const auto found = kept.find(keyOf(section));
        if (found != kept.end() && !found->second.empty())
            out[keyOf(section)] = found->second;
    }
    return out;
}

} // namespace cv
