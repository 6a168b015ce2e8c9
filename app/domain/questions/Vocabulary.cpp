#include "domain/questions/Vocabulary.h"

namespace Vocabulary {

const QList<std::pair<QString, QString>>& pathwayLabels() {
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("st3"), QStringLiteral("ST3 Specialty Training")},
        {QStringLiteral("trust_grade"), QStringLiteral("Registrar \u2013 Trust Grade")},
        {QStringLiteral("locum_consultant"), QStringLiteral("Locum Consultant")},
        {QStringLiteral("substantive_consultant"), QStringLiteral("Substantive Consultant")},
    };
    return labels;
}

namespace {
QString labelIn(const QList<std::pair<QString, QString>>& table, const QString& code) {
    for (const auto& [c, label] : table)
        if (c == code)
            return label;
    return code;
}
} // namespace

bool isKnownPathway(const QString& code) {
    for (const auto& entry : pathwayLabels())
        if (entry.first == code)
            return true;
    return false;
}

QString pathwayLabel(const QString& code) {
    return labelIn(pathwayLabels(), code);
}

const QList<std::pair<QString, QString>>& formatLabels() {
    static const QList<std::pair<QString, QString>> labels{
        {QStringLiteral("knowledge"), QStringLiteral("Knowledge")},
        {QStringLiteral("experience"), QStringLiteral("Experience")},
        {QStringLiteral("scenario"), QStringLiteral("Scenario")},
        {QStringLiteral("reflective"), QStringLiteral("Reflective")},
    };
    return labels;
}

QString formatLabel(const QString& code) {
    return labelIn(formatLabels(), code);
}

QString difficultyLabel(int difficulty) {
    switch (difficulty) {
    case 1:
        return QStringLiteral("Foundation");
    case 2:
        return QStringLiteral("Standard");
    case 3:
        return QStringLiteral("Demanding");
    default:
        return QStringLiteral("Hardest");
    }
}

QString emphasisLabel(int emphasis) {
    switch (emphasis) {
    case 3:
        return QStringLiteral("Core");
    case 2:
        return QStringLiteral("Often asked");
    case 1:
        return QStringLiteral("Sometimes asked");
    default:
        return QStringLiteral("Rarely asked");
    }
}

} // namespace Vocabulary
