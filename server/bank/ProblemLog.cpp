#include "bank/ProblemLog.h"

#include <yaml-cpp/mark.h>

#include <utility>

namespace panelwise::bank {

ProblemLog::ProblemLog(std::string file, std::vector<Problem>& out) : _file(std::move(file)), _out(out) {}

void ProblemLog::add(int line, std::string message) {
    _out.push_back(Problem{_file, line, std::move(message)});
}

void ProblemLog::add(const YAML::Mark& mark, std::string message) {
    // yaml-cpp counts lines from 0; editors and people count from 1.
    add(mark.is_null() ? 0 : mark.line + 1, std::move(message));
}

} // namespace panelwise::bank
