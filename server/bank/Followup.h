#pragma once

#include <optional>
#include <string>

namespace panelwise::bank {

struct Followup {
    std::string text;
    std::optional<std::string> trigger; // what in the answer prompts the follow-up
    int line = 0;
};

} // namespace panelwise::bank
