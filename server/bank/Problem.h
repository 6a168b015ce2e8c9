#pragma once

#include <string>

namespace panelwise::bank {

// One fault found in the content. Faults are collected rather than thrown so that a writer sees
// every fault of a file in one run.
struct Problem {
    std::string file; // relative to the content folder; empty for a fault of the whole bank
    int line = 0;     // 1-based; 0 when no line is known
    std::string message;

    // "file:line: message", "file: message" or "message", as compilers print them so that editors
    // can jump to the place.
    std::string toString() const;
};

} // namespace panelwise::bank
