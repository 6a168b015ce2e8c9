#include "bank/Problem.h"

namespace panelwise::bank {

std::string Problem::toString() const {
    if (file.empty()) {
        return message;
    }
    if (line > 0) {
        return file + ":" + std::to_string(line) + ": " + message;
    }
    return file + ": " + message;
}

} // namespace panelwise::bank
