#pragma once

#include <string>

namespace panelwise::bank {

struct ModelAnswer {
    std::string structure; // the name of the structure the answer follows, e.g. STAR
    std::string text;
    int line = 0;
};

} // namespace panelwise::bank
