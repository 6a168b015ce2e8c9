#pragma once

#include <string>

namespace panelwise::bank {

// Further reading: a stable public page.
struct Reference {
    std::string title;
    std::string url;
    int line = 0;
};

} // namespace panelwise::bank
