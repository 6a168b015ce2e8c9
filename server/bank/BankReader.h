#pragma once

#include "bank/Bank.h"
#include "bank/Problem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace YAML {
class Node;
}

namespace panelwise::bank {

class NodeReader;
class ProblemLog;

// Reads the content folder (reference.yaml and <pathway>/NN-<code>.yaml) into a Bank. Faults of
// shape (unreadable YAML, missing fields, wrong types, unknown fields, misnamed files) go to the
// problem list; the rules between fields and files are the validator's.
class BankReader {
  public:
    explicit BankReader(std::vector<Problem>& problems) : _problems(problems) {}

    Bank readDirectory(const std::filesystem::path& contentDir);
    void readReference(const std::filesystem::path& file, const std::string& displayName, Bank& bank);
    // `displayName` is how messages name the file (its path relative to the content folder).
    std::optional<Category> readCategory(const std::filesystem::path& file, const std::string& displayName);

  private:
    std::optional<YAML::Node> load(const std::filesystem::path& file, ProblemLog& log);
    void readCategoryFolder(const std::filesystem::path& folder, const std::filesystem::path& contentDir,
                            Bank& bank);
    void checkFileName(const std::filesystem::path& file, const Category& category, ProblemLog& log);

    std::vector<Problem>& _problems;
};

} // namespace panelwise::bank
