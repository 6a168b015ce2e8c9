/*
 * Tests parts of the question bank that run without a working server. These are the memory aid
 * view's spoken names and closing line, keyboard use of the report dialog, each bank screen's
 * error text and retry, and the tab order of the filter chips. The screens run in an app harness
 * whose questions provider is replaced by a coroutine that either throws or returns an empty list.
 * The catalogue and detail screens fail because nothing answers at the backend address.
 */
#include "components/MemoryAidView.h"
#include "components/ReportDialog.h"
#include "core/ui/Router.h"
#include "data/ReportRepository.h"
#include "data/providers/QuestionProviders.h"
#include "domain/common/JsonRead.h"
#include "features/questions/CategoryScreen.h"
#include "tests/support/AppHarness.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Test samples must parse, because the result of tryParse is taken as present.
MemoryAid aid(const char* json) {
    return *MemoryAid::tryParse(QJsonDocument::fromJson(QByteArray(json)).object());
}

TEST(MemoryAidView, SpeaksEachLetterAsOnePhraseAndClosesWithWhatWasCovered) {
    // The third letter has no covered field and is read as not covered, so this aid is only partly
    // covered. It also has a basis, so the basis label is expected.
    const MemoryAidView partly(aid(
        R"({"word":"SBAR","basis":"SBAR","letters":[{"cue":"Situation","covered":true},{"cue":"Background","covered":true},{"cue":"Assessment"},{"cue":"Recommendation","covered":true}]})"));
    // The word's letters are spaced in its accessible name, so SBAR is given as S B A R.
    EXPECT_EQ(partly.findChild<QLabel*>(s("memoryAidWord"))->accessibleName(), s("Mnemonic S B A R"));
    EXPECT_TRUE(partly.findChild<QLabel*>(s("memoryAidBasis")));
    EXPECT_EQ(partly.findChild<QWidget*>(s("memoryLetter_0"))->accessibleName(),
              s("S: Situation. Covered in your answer"));
    EXPECT_EQ(partly.findChild<QWidget*>(s("memoryLetter_2"))->accessibleName(),
              s("A: Assessment. Not in your answer"));
    EXPECT_EQ(partly.findChild<QLabel*>(s("memoryAidClosing"))->text(),
              s("Ticked letters were in your answer. Add the others next time."));

    // With every letter covered and no basis field, the basis label is absent and the closing line
    // speaks of full coverage.
    const MemoryAidView whole(
        aid(R"({"word":"AB","letters":[{"cue":"a","covered":true},{"cue":"b","covered":true}]})"));
    EXPECT_FALSE(whole.findChild<QLabel*>(s("memoryAidBasis")));
    EXPECT_EQ(whole.findChild<QLabel*>(s("memoryAidClosing"))->text(),
              s("Your answer covered every letter."));
}

TEST(ReportDialog, KeyboardAloneChoosesAReasonAndEscapeCloses) {
    // Nothing is sent in this test: the repository's client is never reached.
    ReportDialog dialog(std::make_shared<ReportRepository>(nullptr),
                        ReportSubject{s("Question X"), s("Why?"), QString(), s("Report this question")});
    dialog.show();
    auto* reason = dialog.findChild<QComboBox*>(s("reportReason"));
    auto* send = dialog.findChild<QPushButton*>(s("sendReportButton"));
    // Four reasons are offered, and send stays disabled until one is picked.
    EXPECT_EQ(reason->count(), 4);
    EXPECT_EQ(reason->itemText(0), s("Offensive or inappropriate"));
    EXPECT_FALSE(send->isEnabled());
    reason->setFocus();
    // Down on the focused combo box picks a reason without the mouse, and that alone enables send.
    QTest::keyClick(reason, Qt::Key_Down);
    EXPECT_GE(reason->currentIndex(), 0);
    EXPECT_TRUE(send->isEnabled());
    // Escape sent to the dialog hides it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
}

// A backend that cannot be reached, and a reply that breaks the reading rules: each screen says
// so in its own words and offers to try again, which asks once more.
TEST(BankFailures, EachScreenSaysWhatFailedAndTriesAgainOnRequest) {
    test::AppHarness h; // nothing listens at the backend address
    int malformed = 0;
    // The question-list provider throws a read error on every call and counts how many times it
    // was called.
    h.app->container().overrideWith(
        questionsProvider, std::function<QCoro::Task<QList<QuestionSummary>>(Container&, QuestionsKey)>(
                               [&malformed](Container&, QuestionsKey) -> QCoro::Task<QList<QuestionSummary>> {
                                   ++malformed;
                                   throw ReadError(QStringLiteral("a list entry is not an object"));
                                   // Never reached, but the co_return makes the lambda a
                                   // coroutine, which its Task return type requires.
                                   co_return QList<QuestionSummary>();
                               }));
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    struct Case {
        const char* location;
        const char* error;
        const char* text;
    };
    // Each location is paired with the label its screen uses for the failure and the exact words
    // shown.
    const Case cases[] = {
        {"/practice", "catalogueError", "Could not load the question bank."},
        {"/practice/st3/2", "questionsError", "Could not load questions."},
        {"/questions/q-1", "detailError", "Could not load this question."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        h.router().go(s(c.location));
        QLabel* error = nullptr;
        // The error label appears only after the failed load returns, so the test polls for it.
        ASSERT_TRUE(test::waitUntil(
            [&] {
                error = h.page()->findChild<QLabel*>(s(c.error));
                return error != nullptr;
            },
            10000));
        EXPECT_EQ(error->text(), s(c.text));
        auto* retry = h.page()->findChild<QPushButton*>(s("retryButton"));
        ASSERT_TRUE(retry);
        // Retry starts a fresh request, which fails in the same way.
        test::click(retry);
        // Asked again, and failing again, the screen says so again.
        ASSERT_TRUE(
            test::waitUntil([&] { return h.page()->findChild<QLabel*>(s(c.error)) != nullptr; }, 10000));
    }
    // Only one screen reaches the overridden provider, the category screen's question list. It is
    // called once when the screen opens and once on retry, which gives 2.
    EXPECT_EQ(malformed, 2);
}

TEST(BankKeyboard, FilterChipsAreReachedWithTabAndPressedWithSpace) {
    test::AppHarness h;
    // An empty question list lets the category screen settle without a backend.
    h.app->container().overrideWith(
        questionsProvider, std::function<QCoro::Task<QList<QuestionSummary>>(Container&, QuestionsKey)>(
                               [](Container&, QuestionsKey) -> QCoro::Task<QList<QuestionSummary>> {
                                   co_return QList<QuestionSummary>();
                               }));
    test::verifyEverySession(h, false);
    ASSERT_TRUE(test::startAtDashboard(h));
    h.router().go(s("/practice/st3/2"));
    auto* screen = qobject_cast<CategoryScreen*>(h.page());
    ASSERT_TRUE(screen);
    // The window is made active so that focus and key events reach its widgets.
    h.window.activateWindow();
    QApplication::setActiveWindow(&h.window);
    QPushButton* all = nullptr;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            all = screen->findChild<QPushButton*>(s("formatChip_all"));
            return all && all->isVisible();
        },
        2000));
    all->setFocus();
    // Tab from the all chip must land next on the knowledge chip, and Space on that chip selects
    // its format.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(QApplication::focusWidget());
    EXPECT_EQ(QApplication::focusWidget()->objectName(), s("formatChip_knowledge"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(screen->format(), s("knowledge"));
}

} // namespace
