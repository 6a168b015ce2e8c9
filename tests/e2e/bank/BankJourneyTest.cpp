/*
 * Drives the whole app through its widgets against a local server with confirmation off. A new
 * account starts on the dashboard, goes through a pathway and a category and sets format and topic
 * filters, then opens the first listed question. It may reveal the model answer, then sends a
 * report and pops the router back to the dashboard. shown() polls the current page for a named
 * child that is visible relative to the page, so each step waits for its page to build. The report
 * check counts outbox messages before and after.
 */
#include "components/ReportDialog.h"
#include "core/theme/Card.h"
#include "core/ui/Router.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Looks only under the current page. After the timeout it returns whatever it last found, which
// may be null or a widget that is not visible.
template <typename T> T* shown(test::AppHarness& h, const QString& name, int timeoutMs = 10000) {
    T* found = nullptr;
    test::waitUntil(
        [&] {
            QWidget* page = h.page();
            found = page ? page->findChild<T*>(name) : nullptr;
            return found && found->isVisibleTo(page);
        },
        timeoutMs);
    return found;
}

// Dashboard → bank → a category → filters → a question → model answer → report → home again.
TEST(BankJourney, FromTheDashboardToAReportedQuestionAndBack) {
    test::ServerProcess server{{s("--confirm-email"), s("off")}};
    ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
    test::AppHarness h(server.baseUrl());
    // The clock is aligned before start, with the other setup calls that come before the app
    // starts.
    ASSERT_TRUE(test::alignServerClock(h, server));
    test::verifyEverySession(h, true);
    ASSERT_TRUE(h.start());
    h.passOpeningHold();
    ASSERT_TRUE(test::signUp(h, s("journey.bank@example.org"), s("correct-horse-1")));
    ASSERT_TRUE(h.waitForPath(s("/dashboard")));

    Card* pathway = shown<Card>(h, s("pathwayCard_st3"));
    ASSERT_TRUE(pathway);
    test::click(pathway);
    EXPECT_EQ(h.location(), s("/practice?pathway=st3"));

    Card* category = shown<Card>(h, s("categoryTile_1"));
    ASSERT_TRUE(category);
    test::click(category);
    EXPECT_EQ(h.location(), s("/practice/st3/1"));

    QPushButton* scenario = shown<QPushButton>(h, s("formatChip_scenario"));
    ASSERT_TRUE(scenario);
    test::click(scenario);
    QWidget* topic = nullptr;
    // Picks the last topic chip other than "all". If there is one, selecting it and then "all"
    // covers the filter and ends unfiltered.
    for (auto* chip : h.page()->findChildren<QPushButton*>())
        if (chip->objectName().startsWith(s("topicChip_")) && chip->objectName() != s("topicChip_all"))
            topic = chip;
    if (topic) {
        test::click(topic);
        test::click(shown<QPushButton>(h, s("topicChip_all")));
    }
    ASSERT_TRUE(test::waitUntil(
        [&] {
            QWidget* list = h.page()->findChild<QWidget*>(s("questionSection"));
            return list && !list->findChildren<Card*>().isEmpty();
        },
        10000));
    // The list's first card; its title has to match the question text on the detail page.
    Card* question = h.page()->findChild<QWidget*>(s("questionSection"))->findChildren<Card*>().first();
    const QString wording = question->title();
    test::click(question);
    EXPECT_TRUE(h.location().startsWith(s("/questions/")));
    QLabel* text = shown<QLabel>(h, s("detailQuestionText"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), wording);

    // The model answer is optional: with a 3-second wait, a null result skips the reveal.
    if (QPushButton* reveal = shown<QPushButton>(h, s("showModelAnswerButton"), 3000)) {
        test::click(reveal);
        EXPECT_TRUE(shown<QLabel>(h, s("modelAnswerText")));
    }

    // The report has to add exactly one outbox message.
    const qsizetype mailBefore = server.mail().size();
    test::click(shown<QPushButton>(h, s("reportButton")));
    ReportDialog* dialog = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            dialog = h.find<ReportDialog>(s("reportDialog"));
            return dialog && dialog->isVisible();
        },
        2000));
    // The first reason in the list is enough for the report to be sent.
    dialog->findChild<QComboBox*>(s("reportReason"))->setCurrentIndex(0);
    test::click(dialog->findChild<QPushButton*>(s("sendReportButton")));
    ASSERT_TRUE(
        test::waitUntil([&] { return h.message() == s("Report sent. We may reply by email."); }, 10000));
    EXPECT_EQ(server.mail().size(), mailBefore + 1);

    // Back through the pages pushed on the way, to the dashboard.
    while (h.router().canPop())
        h.router().pop();
    EXPECT_EQ(h.location(), s("/dashboard"));
}

} // namespace
