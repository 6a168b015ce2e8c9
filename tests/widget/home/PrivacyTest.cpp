/*
 * Checks the privacy notice in two forms: as data built by PrivacyNotice::make from a set of
 * settings, and as the page the router shows at /privacy. The first test feeds fixed settings and
 * checks that the headings, the introduction and selected bullets carry them. The second copies
 * the rendered text through the clipboard and checks it against a notice built from the build's
 * own settings. The third checks where the page's leading control goes, depending on whether a
 * page lies beneath it.
 */
#include "core/ui/Router.h"
#include "domain/legal/PrivacyNotice.h"
#include "features/legal/PrivacyNoticePage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

// Five positional values, which the expectations below find in the text: the organisation name,
// the contact address, the complaint link and the two processor names.
PrivacySettings settings() {
    return {QStringLiteral("Example Health Ltd"), QStringLiteral("privacy@example.org"),
            QStringLiteral("https://ico.org.uk"), QStringLiteral("Hostco"), QStringLiteral("Mailco")};
}

TEST(PrivacyNotice, EightSectionsWithTheSettingsFilledIn) {
    const PrivacyNotice notice = PrivacyNotice::make(settings());
    QStringList headings;
    for (const PrivacySection& section : notice.sections)
        headings << section.heading;
    EXPECT_EQ(headings, (QStringList{QStringLiteral("What we collect"), QStringLiteral("How we use it"),
                                     QStringLiteral("Your answers and feedback"),
                                     QStringLiteral("Who handles it for us"),
                                     QStringLiteral("How long we keep it"), QStringLiteral("Your rights"),
                                     QStringLiteral("Children"), QStringLiteral("Changes")}));
    // value(i) returns an empty string when the list is shorter, so a missing line fails the
    // comparison instead of reading out of range.
    EXPECT_EQ(notice.introduction.value(1),
              QStringLiteral("Contact for privacy questions: privacy@example.org"));
    EXPECT_TRUE(notice.introduction.value(0).contains(QStringLiteral("Example Health Ltd")));
    // The first section must list exactly five bullets.
    EXPECT_EQ(notice.sections[0].bullets.size(), 5);
    EXPECT_EQ(notice.sections[3].bullets.value(0),
              QStringLiteral("Hostco stores the app's data in London (UK)."));
    EXPECT_EQ(notice.sections[3].bullets.value(2),
              QStringLiteral("Mailco sends the app's emails, such as sign-in and password reset codes."));
    EXPECT_TRUE(notice.sections[5].paragraphs.value(0).endsWith(QStringLiteral(
        "Email privacy@example.org. If you are unhappy with how we handle your information, you can "
        "complain to the Information Commissioner's Office (https://ico.org.uk).")));
}

TEST(PrivacyNotice, AllTheTextCanBeSelectedAndCopied) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    // go() lands directly on /privacy, with the opening hold already passed.
    h.router().go(QStringLiteral("/privacy"));
    ASSERT_EQ(h.location(), QStringLiteral("/privacy"));
    auto* text = h.find<QTextBrowser>(QStringLiteral("privacyText"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(text->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    // The text must not grow wider than the page's own width cap.
    EXPECT_LE(text->maximumWidth(), PrivacyNoticePage::kMaxWidth);
    text->setFocus();
    // Ctrl+A then Ctrl+C selects the whole document and copies it, which exercises the keyboard
    // selection flag checked above.
    QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    const QString copied = QApplication::clipboard()->text();
    // The expected text comes from PrivacySettings::ofBuild(), so these checks follow whatever
    // settings the build carries rather than the fixed ones above.
    const PrivacyNotice notice = PrivacyNotice::make(PrivacySettings::ofBuild());
    EXPECT_TRUE(copied.startsWith(QStringLiteral("Panelwise privacy notice")));
    EXPECT_TRUE(copied.contains(QStringLiteral("Last updated: 2 December 2026")));
    for (const PrivacySection& section : notice.sections) {
        EXPECT_TRUE(copied.contains(section.heading)) << section.heading.toStdString();
        // A bullet item may reach the clipboard as the bullet sign followed by two no-break spaces
        // or by two plain spaces; either form passes.
        for (const QString& bullet : section.bullets)
            EXPECT_TRUE(copied.contains(QStringLiteral("\u2022\u00A0\u00A0") + bullet) ||
                        copied.contains(QStringLiteral("\u2022  ") + bullet))
                << bullet.toStdString();
        for (const QString& paragraph : section.paragraphs)
            EXPECT_TRUE(copied.contains(paragraph)) << paragraph.toStdString();
    }
}

TEST(PrivacyNotice, BackReturnsToThePageBeneathOrToWelcome) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();

    // Opened from the sign-in page while signed out.
    h.router().go(QStringLiteral("/sign-in"));
    // push keeps /sign-in beneath /privacy, so the back button pops to it.
    h.router().push(QStringLiteral("/privacy"));
    ASSERT_EQ(h.location(), QStringLiteral("/privacy"));
    test::click(h.page()->findChild<QWidget*>(QStringLiteral("backButton")));
    EXPECT_EQ(h.location(), QStringLiteral("/sign-in"));

    // Opened directly with nothing beneath.
    h.router().go(QStringLiteral("/privacy"));
    // After go() there is nothing to pop, and the leading control is then a home button that leads
    // to /welcome for a signed-out user.
    ASSERT_FALSE(h.router().canPop());
    QWidget* leading = h.page()->findChild<QWidget*>(QStringLiteral("homeButton"));
    ASSERT_TRUE(leading);
    test::click(leading);
    EXPECT_EQ(h.location(), QStringLiteral("/welcome"));
}

} // namespace
