#include "core/theme/Card.h"
#include "core/ui/Router.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Every control a user can press or type into, on the page shown, that a screen reader could
// not name.
QStringList unnamedControls(QWidget* page, int* checked = nullptr) {
    QStringList unnamed;
    int count = 0;
    const auto check = [&](QWidget* control) {
        if (!control->isVisibleTo(page))
            return;
        ++count;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        const QString name = accessible ? accessible->text(QAccessible::Name).trimmed() : QString();
        if (name.isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(control->objectName(),
                                                     QString::fromLatin1(control->metaObject()->className()));
    };
    for (auto* w : page->findChildren<QAbstractButton*>())
        check(w);
    for (auto* w : page->findChildren<QLineEdit*>())
        check(w);
    for (auto* w : page->findChildren<QPlainTextEdit*>())
        check(w);
    for (auto* w : page->findChildren<QTextEdit*>())
        check(w);
    for (auto* w : page->findChildren<Card*>())
        if (w->focusPolicy() != Qt::NoFocus) // a card that can be pressed
            check(w);
    if (checked)
        *checked = count;
    return unnamed;
}

TEST(AccessibleNames, EveryControlOnThePublicPagesHasAName) {
    test::AppHarness h;
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    for (const char* location :
         {"/welcome", "/sign-in", "/sign-in?new=1", "/reset-password?email=a%40b.uk", "/privacy"}) {
        h.router().go(QString::fromUtf8(location));
        ASSERT_TRUE(h.page()) << location;
        int checked = 0;
        EXPECT_EQ(unnamedControls(h.page(), &checked), QStringList()) << location;
        EXPECT_GE(checked, 2) << location;
    }
}

TEST(AccessibleNames, EveryControlOnTheDashboardHasAName) {
    test::AppHarness h;
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    int checked = 0;
    EXPECT_EQ(unnamedControls(h.page(), &checked), QStringList());
    EXPECT_GE(checked, 6);
    h.router().push(QStringLiteral("/privacy"));
    EXPECT_EQ(unnamedControls(h.page()), QStringList());
}

} // namespace
