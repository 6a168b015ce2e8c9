#pragma once

#include <string>
#include <vector>

namespace panelwise::bank {

// A mnemonic: one cue per character of the word, in order.
struct MemoryAid {
    std::string word;
    std::string basis;
    std::vector<std::string> letters;
    int line = 0;
};

} // namespace panelwise::bank
