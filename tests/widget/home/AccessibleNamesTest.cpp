/*
 * Checks that every control on the public pages and on the dashboard carries an accessible name,
 * with unnamedControls listing any that lack one. The count of inspected controls guards against a
 * page where nothing was checked.
 */
#include "core/theme/Card.h"
#include "core/ui/Router.h"
#include "tests/support/Accessibility.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

TEST(AccessibleNames, EveryControlOnThePublicPagesHasAName) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    // The reset page gets an email query with its at sign percent-encoded, as a link would carry
    // it.
    for (const char* location :
         {"/welcome", "/sign-in", "/sign-in?new=1", "/reset-password?email=a%40b.uk", "/privacy"}) {
        h.router().go(QString::fromUtf8(location));
        ASSERT_TRUE(h.page()) << location;
        int checked = 0;
        EXPECT_EQ(test::unnamedControls(h.page(), &checked), QStringList()) << location;
        EXPECT_GE(checked, 2) << location;
    }
}

TEST(AccessibleNames, EveryControlOnTheDashboardHasAName) {
    test::AppHarness h;
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    int checked = 0;
    EXPECT_EQ(test::unnamedControls(h.page(), &checked), QStringList());
    EXPECT_GE(checked, 6);
    h.router().push(QStringLiteral("/privacy"));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
}

} // namespace
