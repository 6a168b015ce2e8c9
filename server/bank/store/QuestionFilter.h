#pragma once

#include <optional>
#include <string>

namespace panelwise::bank {

// The filters of a question list; an empty value means no filter.
struct QuestionFilter {
    std::optional<std::string> pathway;
    std::optional<int> category; // the category's number within the pathway
    std::optional<std::string> specialty;
    std::optional<std::string> subcategory; // a topic code
    std::optional<std::string> format;
};

} // namespace panelwise::bank
