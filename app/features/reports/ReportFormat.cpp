/*
 * Turns report and history records into the display strings that the report screen and the PDF
 * both use: rounded percentages, bar fractions, compact scores, captions, headings and subtitles.
 * Each function depends only on its arguments and the locale passed in. historySubtitle and
 * reportInfoLine drop absent parts before joining, so no separator is left dangling.
 */
#include "features/reports/ReportFormat.h"

#include "domain/practice/FullInterview.h"
#include "domain/practice/PracticeRecords.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace ReportFormat {

namespace {
const QString kSeparator = QStringLiteral(" \u00B7 ");
}

QString percent(double value) {
    // std::round comes before the integer cast because the cast alone would truncate 72.9 to 72.
    // Halves round away from zero, so -0.5 gives "-1%".
    return QString::number(static_cast<qint64>(std::round(value))) + QLatin1Char('%');
}

double barFraction(double percent) {
    // Values outside 0..100 are clamped, so the bar never overfills or goes negative: 150 gives
    // 1.0, -5 gives 0.0, and 47 gives 0.47.
    return std::clamp(percent / 100.0, 0.0, 1.0);
}

QString score(double value) {
    // The whole-number test is on the raw value, so 3.96 is not whole and prints as "4.0", while
    // 4.0 prints as "4".
    if (value == std::floor(value))
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', 1);
}

QString overallCaption(qsizetype questions) {
    return QStringLiteral("Overall, across %1 question%2")
        .arg(questions)
        .arg(questions == 1 ? QString() : QStringLiteral("s"));
}

QString heading(const QString& mode) {
    if (mode == QLatin1String("mock"))
        return QStringLiteral("Full mock interview");
    if (mode == QLatin1String("panel"))
        return QStringLiteral("Panel interview");
    if (mode == QLatin1String("advanced"))
        return QStringLiteral("Advanced challenge");
    // Any other mode, the empty string included, falls back to this heading.
    return QStringLiteral("Practice question");
}

QString historySubtitle(const HistoryItem& item, const QLocale& locale) {
    QStringList parts;
    if (item.completedAt)
        parts << locale.toString(item.completedAt->date(), QStringLiteral("d MMM yyyy"));
    if (!item.pathway.isEmpty())
        parts << item.pathway;
    return parts.join(kSeparator);
}

QString reportInfoLine(const InterviewReport& report, const QLocale& locale) {
    QStringList parts;
    if (!report.pathway.isEmpty())
        parts << report.pathway;
    if (report.completedAt)
        parts << locale.toString(*report.completedAt, QStringLiteral("d MMM yyyy, HH:mm"));
    return parts.join(kSeparator);
}

QString questionSubtitle(const ReportQuestion& question, bool panel) {
    QStringList parts{QStringLiteral("Question %1").arg(question.number)};
    if (panel)
        parts << personaLabel(question.persona);
    // A score adds two separate parts: "score / scaleMax" and the label that ratingFor gives for
    // that score on this question's scale.
    if (question.score)
        parts << score(*question.score) + QStringLiteral(" / ") + QString::number(question.scaleMax)
              << ratingLabel(ratingFor(question.scaleMax, *question.score));
    return parts.join(kSeparator);
}

QString reportedQuestion(const ReportQuestion& question) {
    // The follow-up goes on its own line after the question; with no follow-up the question is
    // returned as it is.
    return question.followup ? question.question + QLatin1Char('\n') + *question.followup : question.question;
}

QString reportedContent(const ReportQuestion& question) {
    QStringList lines;
    if (question.score)
        lines << QStringLiteral("Rating: ") + ratingLabel(ratingFor(question.scaleMax, *question.score));
    // The lists go in this fixed order, and an empty list adds no lines.
    lines << question.strengths << question.weaknesses << question.missingElements;
    if (question.improvedAnswer)
        lines << *question.improvedAnswer;
    return lines.join(QLatin1Char('\n'));
}

} // namespace ReportFormat
