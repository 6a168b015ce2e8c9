/*
 * Keeps the two full interview kinds in one fixed list and maps wire texts to them. It also turns
 * a score into a three-step rating and gives each rating its label.
 */
#include "domain/practice/FullInterview.h"

// mock and panel index the list directly, so they depend on its order: mock first, panel second.
const FullInterview& FullInterview::mock() {
    return all()[0];
}

const FullInterview& FullInterview::panel() {
    return all()[1];
}

const QList<FullInterview>& FullInterview::all() {
    // A function-local static, built once on first use and kept for the run, so the references
    // that mock, panel and all hand out stay valid.
    static const QList<FullInterview> kinds{
        {QStringLiteral("mock"), QStringLiteral("Full mock interview"),
         QStringLiteral("Eight questions from one interviewer, from your introduction to your values, with "
                        "follow-ups. Your report comes at the end. About 40 minutes.")},
        {QStringLiteral("panel"), QStringLiteral("Three-member panel"),
         QStringLiteral(
             "Nine questions from a Medical Director, a Clinical Director and a lay member, taking "
             "turns, with follow-ups. Your report comes at the end. About 45 minutes.")},
    };
    return kinds;
}

// An exact, case-sensitive match; an unknown text such as "Mock" gives none.
std::optional<FullInterview> FullInterview::fromWire(const QString& text) {
    for (const FullInterview& kind : all())
        if (kind.wireValue == text)
            return kind;
    return std::nullopt;
}

QString ratingLabel(Rating rating) {
    switch (rating) {
    case Rating::good:
        return QStringLiteral("Good");
    case Rating::average:
        return QStringLiteral("Average");
    case Rating::poor:
        // Poor, and any value outside the enum, leaves the switch and reads as "Poor".
        break;
    }
    return QStringLiteral("Poor");
}

Rating ratingFor(int scaleMax, double score) {
    // A scale of zero or less gives ratio 0, so poor. For example, 7 of 10 is 0.7, average, and 8
    // of 10 is good.
    const double ratio = scaleMax > 0 ? score / scaleMax : 0.0;
    if (ratio >= 0.8)
        return Rating::good;
    if (ratio >= 0.6)
        return Rating::average;
    return Rating::poor;
}
