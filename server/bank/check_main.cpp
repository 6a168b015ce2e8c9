// panelwise-bank-check <content-dir>: reads and validates the question bank's content files, prints
// every problem and a summary, and exits non-zero when anything is wrong.
#include "bank/BankGoals.h"
#include "bank/BankReader.h"
#include "bank/BankSummary.h"
#include "bank/BankValidator.h"

#include <iostream>

using namespace panelwise::bank;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: panelwise-bank-check <content-dir>\n";
        return 2;
    }
    std::vector<Problem> problems;
    const Bank bank = BankReader(problems).readDirectory(argv[1]);
    for (Problem& problem : BankValidator(bank).validate()) {
        problems.push_back(std::move(problem));
    }
    const BankSummary summary(bank);
    for (Problem& problem : BankGoals::check(summary)) {
        problems.push_back(std::move(problem));
    }
    for (const Problem& problem : problems) {
        std::cout << problem.toString() << "\n";
    }
    if (!problems.empty()) {
        std::cout << "\n";
    }
    summary.print(std::cout);
    std::cout << "\n"
              << (problems.empty() ? "OK: " : "FAILED: ") << problems.size() << " problem"
              << (problems.size() == 1 ? "" : "s") << "\n";
    return problems.empty() ? 0 : 1;
}
