#pragma once

#include <string>

namespace panelwise::bank {

// An interview pathway (the grade of post); inactive pathways are kept for records only.
struct Pathway {
    std::string code;
    std::string name;
    std::string description;
    bool active = true;
    int sortOrder = 0; // position in reference.yaml, from 1
    int line = 0;
};

} // namespace panelwise::bank
