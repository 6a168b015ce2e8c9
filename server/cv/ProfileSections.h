#pragma once
#include "cv/SectionSorter.h"

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace cv {

// Limits on a profile the candidate saves: generous for a full consultant CV, small enough that
// one save cannot fill the database.
constexpr std::size_t kMaxProfileItems = 600;
constexpr std::size_t kMaxSavedItemCharacters = 2000;
constexpr std::size_t kMaxItemIdCharacters = 64;

// A saved profile's sections in their stored form: only section keys, each an array of
// {"id","text","verified"}, texts trimmed, ids unique. None when `sections` breaks a rule.
std::optional<nlohmann::json> normaliseSections(const nlohmann::json& sections);

// A new extraction laid over the stored sections: confirmed items stay where the candidate put
// them, unconfirmed ones are replaced by the new items (unconfirmed, after the confirmed ones of
// their section), and a new item whose text a confirmed item already has is not added again.
// `newId` makes an item id; `added` receives how many items were added.
nlohmann::json mergeExtraction(const nlohmann::json& stored, const std::vector<SortedItem>& items,
                               const std::function<std::string()>& newId, std::size_t& added);

} // namespace cv
