#include "bank/BankSummary.h"

#include "bank/Vocabulary.h"

#include <algorithm>
#include <iomanip>
#include <ostream>

namespace panelwise::bank {

namespace {

int publishedIn(const Category& category) {
    return static_cast<int>(std::count_if(category.questions.begin(), category.questions.end(),
                                          [](const Question& question) { return question.published(); }));
}

} // namespace

BankSummary::BankSummary(const Bank& bank) : _bank(bank) {
    for (const Category& category : bank.categories) {
        for (const Question& question : category.questions) {
            count(question);
        }
    }
}

void BankSummary::count(const Question& question) {
    if (!question.published()) {
        ++_inReview;
        return;
    }
    ++_published;
    _withModelAnswer += question.modelAnswer ? 1 : 0;
    _advanced += question.advanced ? 1 : 0;
    _specialtySpecific += question.specialties.empty() ? 0 : 1;
    ++_formats[question.format];
    const bool known =
        question.difficulty >= vocabulary::minDifficulty && question.difficulty <= vocabulary::maxDifficulty;
    ++_difficulties[known ? question.difficulty : 0];
}

int BankSummary::withFormat(const std::string& format) const {
    const auto found = _formats.find(format);
    return found == _formats.end() ? 0 : found->second;
}

int BankSummary::withDifficulty(int difficulty) const {
    const bool known = difficulty >= vocabulary::minDifficulty && difficulty <= vocabulary::maxDifficulty;
    return known ? _difficulties[difficulty] : 0;
}

double BankSummary::modelAnswerShare() const {
    return _published == 0 ? 0.0 : static_cast<double>(_withModelAnswer) / _published;
}

void BankSummary::print(std::ostream& out) const {
    const auto active = std::count_if(_bank.pathways.begin(), _bank.pathways.end(),
                                      [](const Pathway& p) { return p.active; });
    const auto activeSpecialties = std::count_if(_bank.specialties.begin(), _bank.specialties.end(),
                                                 [](const Specialty& s) { return s.active; });
    out << "Pathways: " << active << " active, " << _bank.pathways.size() - active << " inactive\n";
    out << "Specialties: " << activeSpecialties << " active, " << _bank.specialties.size() - activeSpecialties
        << " inactive\n";
    printCategories(out);
    printTotals(out);
}

void BankSummary::printPathway(std::ostream& out, const std::string& pathway) const {
    int categories = 0;
    int published = 0;
    int questions = 0;
    for (const Category& category : _bank.categories) {
        if (category.pathway == pathway) {
            ++categories;
            published += publishedIn(category);
            questions += static_cast<int>(category.questions.size());
        }
    }
    out << "\n"
        << pathway << ": " << categories << " categories, " << published << " published, "
        << questions - published << " in review\n";
}

void BankSummary::printCategories(std::ostream& out) const {
    std::string pathway;
    for (const Category& category : _bank.categories) {
        if (category.pathway != pathway) {
            pathway = category.pathway;
            printPathway(out, pathway);
        }
        const int published = publishedIn(category);
        const int inReview = static_cast<int>(category.questions.size()) - published;
        out << "  " << std::setw(2) << category.number << "  " << std::left << std::setw(36) << category.code
            << std::right << " published " << std::setw(3) << published;
        if (inReview > 0) {
            out << ", in review " << inReview;
        }
        out << "\n";
    }
}

void BankSummary::printTotals(std::ostream& out) const {
    out << "\nQuestions: " << _published << " published, " << _inReview << " in review\n";
    out << "Formats:";
    for (const auto format : vocabulary::formats) {
        out << " " << format << " " << withFormat(std::string(format));
    }
    out << "\nDifficulties:";
    for (int difficulty = vocabulary::minDifficulty; difficulty <= vocabulary::maxDifficulty; ++difficulty) {
        out << " " << vocabulary::difficultyLabels[difficulty - 1] << " " << withDifficulty(difficulty);
    }
    out << "\nModel answers: " << _withModelAnswer << " of " << _published << " published (" << std::fixed
        << std::setprecision(1) << modelAnswerShare() * 100.0 << "%)\n";
    out << "Advanced: " << _advanced << "; specialty-specific: " << _specialtySpecific << "\n";
}

} // namespace panelwise::bank
