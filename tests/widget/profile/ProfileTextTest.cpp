/*
 * Checks the exact wording that ProfileText builds for the profile feature: extraction summaries,
 * reading-status words, the review banner and whether it wants attention, locale-dependent short
 * dates, and new item ids. Most tests feed a table of fixed inputs through one function and
 * compare the whole string, so a wording change has to be made both in ProfileText and here.
 */
#include "features/profile/ProfileText.h"

#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Builds the expected text from UTF-8, so the dash, ellipsis and middle dot in the expected
// strings match the characters the code produces.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

TEST(ProfileText, WhatAnExtractionFoundIsToldInOneSentence) {
    struct Case {
        ExtractionResult result;
        const char* said;
    };
    // The flag adds the caution about older .doc files only when something was found, so {0, true}
    // reads exactly like {0, false}.
    const Case cases[] = {
        {{12, false}, "12 items found. Please check each one."},
        {{7, true},
         "7 items found. Please check each one carefully \u2014 older .doc files are read less reliably."},
        {{0, false}, "No items found. Add your details by hand below."},
        {{0, true}, "No items found. Add your details by hand below."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProfileText::extractionSummary(c.result), s(c.said)) << c.said;
}

TEST(ProfileText, EveryReadingStatusHasItsWords) {
    // An empty status reads the same as uploaded: not read yet.
    const std::pair<const char*, const char*> cases[] = {
        {"done", "read"},
        {"failed", "could not be read"},
        {"processing", "reading\u2026"},
        {"uploaded", "not read yet"},
        {"", "not read yet"},
    };
    for (const auto& [status, said] : cases) {
        CvDocument document;
        document.extractionStatus = s(status);
        EXPECT_EQ(ProfileText::readingStatus(document), s(said)) << status;
    }
}

TEST(ProfileText, TheBannerSaysTheFirstThingThatApplies) {
    const QDateTime reviewed = QDateTime::currentDateTime();
    // These three items, of which only the first is confirmed, give the "1 of 3" count in the
    // banners below.
    const ProfessionalProfile::Sections sections{
        {ProfileSection::teaching, {{s("a"), s("One"), true}, {s("b"), s("Two"), false}}},
        {ProfileSection::other, {{s("c"), s("Three"), false}}}};
    struct Case {
        const char* name;
        ProfessionalProfile profile;
        bool edited;
        QString said;
        bool attention;
    };
    // The order of the checks shows in these cases. With no items, the upload prompt wins even
    // while edited. Edits win over a missing review time. Only a saved, reviewed, unedited profile
    // shows its date, and it is the one case that does not want attention.
    const Case cases[] = {
        {"no items, edited", ProfessionalProfile({}, reviewed), true,
         s("Upload your CV or add items by hand."), true},
        {"edited", ProfessionalProfile(sections, reviewed), true,
         s("1 of 3 items confirmed \u00B7 unsaved changes"), true},
        {"never saved", ProfessionalProfile(sections, std::nullopt), false,
         s("Check each item, correct anything wrong, then save. Only confirmed items are used for "
           "personalised "
           "questions."),
         true},
        {"saved", ProfessionalProfile(sections, reviewed), false,
         s("1 of 3 items confirmed \u00B7 saved ") + ProfileText::shortDate(reviewed), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ProfileText::banner(c.profile, c.edited), c.said) << c.name;
        EXPECT_EQ(ProfileText::bannerWantsAttention(c.profile, c.edited), c.attention) << c.name;
    }
}

TEST(ProfileText, DatesKeepTheLocalesOrderWithAShortMonth) {
    // Keeps the default locale so it can be put back at the end, because setDefault is
    // process-wide and would otherwise carry into later tests.
    const QLocale before;
    // The same moment, 9 March 2026, is written day first under the UK locale and month first
    // under the US one, both with the three-letter month.
    const QDateTime moment(QDate(2026, 3, 9), QTime(12, 0));
    const std::pair<QLocale::Language, QLocale::Territory> britain{QLocale::English, QLocale::UnitedKingdom};
    const std::pair<QLocale::Language, QLocale::Territory> states{QLocale::English, QLocale::UnitedStates};
    QLocale::setDefault(QLocale(britain.first, britain.second));
    EXPECT_EQ(ProfileText::shortDate(moment), s("9 Mar 2026"));
    QLocale::setDefault(QLocale(states.first, states.second));
    EXPECT_EQ(ProfileText::shortDate(moment), s("Mar 9, 2026"));
    QLocale::setDefault(before);
}

TEST(ProfileText, NewItemsGetAShortRandomId) {
    const QString first = ProfileText::newItemId();
    // The id is u- followed by eight lowercase hex digits. Two calls in a row must differ, which a
    // fixed value would fail.
    EXPECT_TRUE(QRegularExpression(s("^u-[0-9a-f]{8}$")).match(first).hasMatch()) << first.toStdString();
    EXPECT_NE(first, ProfileText::newItemId());
}

} // namespace
