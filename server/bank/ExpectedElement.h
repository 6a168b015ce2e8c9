#pragma once

#include <string>
#include <vector>

namespace panelwise::bank {

// What a strong answer covers, with the words that show it in an answer (the practice assessor
// looks for them).
struct ExpectedElement {
    std::string text;
    std::vector<std::string> keywords;
    int line = 0;
};

} // namespace panelwise::bank
