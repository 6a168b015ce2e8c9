#pragma once

#include "bank/Problem.h"

#include <string>
#include <vector>

namespace YAML {
class Mark;
}

namespace panelwise::bank {

// Collects the problems of one content file into a shared list.
class ProblemLog {
  public:
    ProblemLog(std::string file, std::vector<Problem>& out);

    void add(int line, std::string message);
    void add(const YAML::Mark& mark, std::string message);

    const std::string& file() const { return _file; }

  private:
    std::string _file;
    std::vector<Problem>& _out;
};

} // namespace panelwise::bank
