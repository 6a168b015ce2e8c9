#pragma once

#include <string>

namespace panelwise::bank {

// A subcategory of a broad category.
struct Topic {
    std::string code;
    std::string name;
    int line = 0;
};

} // namespace panelwise::bank
