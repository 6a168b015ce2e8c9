/*
 * Table test of answerLengthLine: blank or whitespace-only text gives the target time in whole
 * minutes, and any other text gives its word count and a spoken-time estimate. The cases pin the
 * boundaries: 139 words is under a minute, 140 reads 1.0 min, 350 reads 2.5, and from 10 minutes
 * the figure is whole, so 1500 words (about 10.7) reads 11.
 */
#include "features/practice/AnswerLength.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Joins count copies of one word with single spaces, so the word count of the result equals count.
QString words(int count) {
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("word");
    return list.join(QLatin1Char(' '));
}

TEST(AnswerLength, SaysHowLongTheAnswerTakesToSayOrWhatToAimFor) {
    struct Case {
        QString text;
        int targetSeconds;
        const char* line;
    };
    const Case cases[] = {
        {QString(), 120, "Aim for about 2 minutes spoken."},
        {QStringLiteral("   \n\t "), 180, "Aim for about 3 minutes spoken."},
        {QStringLiteral("Safety"), 120, "1 words \u00B7 about under a minute spoken"},
        {QStringLiteral("  two\n\n  words\t"), 120, "2 words \u00B7 about under a minute spoken"},
        {words(139), 120, "139 words \u00B7 about under a minute spoken"},
        {words(140), 120, "140 words \u00B7 about 1.0 min spoken"},
        {words(350), 120, "350 words \u00B7 about 2.5 min spoken"},
        {words(1400), 120, "1400 words \u00B7 about 10 min spoken"},
        {words(1500), 120, "1500 words \u00B7 about 11 min spoken"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerLengthLine(c.text, c.targetSeconds), QString::fromUtf8(c.line))
            << c.text.left(40).toStdString();
}

} // namespace
