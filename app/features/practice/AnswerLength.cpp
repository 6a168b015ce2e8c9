#include "features/practice/AnswerLength.h"

#include <QRegularExpression>
#include <cmath>

namespace {
constexpr double kWordsPerMinute = 140.0;
}

int answerWordCount(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return static_cast<int>(trimmed.split(blanks, Qt::SkipEmptyParts).size());
}

QString answerLengthLine(const QString& text, int targetSeconds) {
    const int words = answerWordCount(text);
    if (words == 0)
        return QStringLiteral("Aim for about %1 minutes spoken.").arg(targetSeconds / 60);
    const double minutes = words / kWordsPerMinute;
    QString spoken;
    if (minutes < 1)
        spoken = QStringLiteral("under a minute");
    else if (minutes < 10)
        spoken = QString::number(minutes, 'f', 1) + QStringLiteral(" min");
    else
        spoken = QString::number(static_cast<long long>(std::round(minutes))) + QStringLiteral(" min");
    return QStringLiteral("%1 words \u00B7 about %2 spoken").arg(words).arg(spoken);
}
