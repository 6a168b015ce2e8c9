#pragma once

#include <string>

namespace panelwise::bank {

struct Specialty {
    std::string code;
    std::string name;
    bool active = true;
    int sortOrder = 0; // position in reference.yaml, from 1
    int line = 0;
};

} // namespace panelwise::bank
