#include "SeededBank.h"

#include "bank/BankReader.h"

#include <algorithm>
#include <stdexcept>

using namespace panelwise::bank;

SeededBank::SeededBank() {
    std::vector<Problem> problems;
    _bank = BankReader(problems).readDirectory(PANELWISE_CONTENT_DIR);
    if (!problems.empty()) {
        throw std::runtime_error("the content has problems: " + problems.front().toString());
    }
}

const SeededBank& SeededBank::instance() {
    static const SeededBank seeded;
    return seeded;
}

std::vector<const Category*> SeededBank::categoriesOf(const std::string& pathway) const {
    std::vector<const Category*> categories;
    for (const Category& category : _bank.categories) {
        if (category.pathway == pathway) {
            categories.push_back(&category);
        }
    }
    return categories;
}

const Question* SeededBank::findQuestion(bool (*predicate)(const Question&)) const {
    for (const Category& category : _bank.categories) {
        for (const Question& question : category.questions) {
            if (predicate(question)) {
                return &question;
            }
        }
    }
    return nullptr;
}

bool SeededBank::keeps(const Question& question, const std::optional<std::string>& specialty) {
    return !specialty || question.specialties.empty() ||
           std::find(question.specialties.begin(), question.specialties.end(), *specialty) !=
               question.specialties.end();
}

int SeededBank::published(const Category& category, const std::optional<std::string>& specialty,
                          const std::optional<std::string>& topic) {
    return static_cast<int>(
        std::count_if(category.questions.begin(), category.questions.end(), [&](const Question& q) {
            return q.published() && keeps(q, specialty) && (!topic || q.topic == topic);
        }));
}

int SeededBank::publishedInActivePathways() const {
    int total = 0;
    for (const Pathway& pathway : _bank.pathways) {
        for (const Category* category : categoriesOf(pathway.code)) {
            total += pathway.active ? published(*category, std::nullopt) : 0;
        }
    }
    return total;
}

std::string SeededBank::specialtyName(const std::string& code) const {
    for (const Specialty& specialty : _bank.specialties) {
        if (specialty.code == code) {
            return specialty.name;
        }
    }
    return {};
}
