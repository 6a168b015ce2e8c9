/*
 * Widget tests for the interview history list and the report screen, run against a real server
 * process that each test starts fresh. The fixture signs in a new candidate, and the tests that
 * need finished sessions first call readyToPractise. They then finish single questions or full
 * interviews through the practice repository, which waits on each server reply. The tests then
 * move through the app's router and wait for widgets to be added to the page. They check labels,
 * accessibility names, navigation, refetching, error and retry states, and PDF export against the
 * report data the repository returns for the same session.
 */
#include "backend/BackendClient.h"
#include "core/router/Routes.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/PracticeRepository.h"
#include "data/providers/PracticeProviders.h"
#include "data/providers/ReportProviders.h"
#include "features/reports/HistoryRow.h"
#include "features/reports/HistoryScreen.h"
#include "features/reports/QuestionCard.h"
#include "features/reports/ReportFormat.h"
#include "features/reports/ReportScreen.h"
#include "features/reports/SaveLocationChooser.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QUuid>
#include <atomic>
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

namespace {

// Converts a UTF-8 literal to QString, so escapes such as the middle dot and the ellipsis become
// single characters that compare equal to the screens' text.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The fixed answer sent for every question; the answer card and the saved PDF are checked for this
// exact text, so editing it changes those expectations too.
const char* kAnswer =
    "I would first make sure the patient is safe, assess them with an ABCDE approach and escalate to my "
    "senior early. I would communicate clearly with the team and the family, document what happened, and "
    "reflect on it afterwards with my supervisor so that the department can learn from it.";
// Sent only by finishSingleQuestion when the server asks a follow-up; the PDF test expects to find
// it in the written file.
const char* kFollowUpAnswer =
    "I would debrief the team the same day and share the learning at the next meeting.";

// A candidate past the second step on a real server, with the report screens routed.
class ReportScreens : public ::testing::Test {
  protected:
    // Runs after both members are built, so the server process and the harness already exist here.
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        // An empty email means the candidate could not be set up, and the test stops at the next
        // assertion.
        email = test::startAsNewCandidate(h, server, s("reports"));
        ASSERT_FALSE(email.isEmpty());
    }

    // The server lets only a candidate past the emailed code and the feedback consent practise.
    void readyToPractise() {
        // Both steps must come before any practice call: the second step first, then the feedback
        // consent through the repository, each awaited to completion.
        ASSERT_TRUE(test::passSecondStep(h, server, email));
        test::await(h.app->container().read(answerFeedbackRepositoryProvider)->agree());
    }

    // Read from the container on each call, so a test sees whatever instance the container holds
    // at that moment.
    std::shared_ptr<PracticeRepository> practice() {
        return h.app->container().read(practiceRepositoryProvider);
    }

    // Lists the bank for the st3 pathway and category 1, with specialty, subcategory and format
    // left null. Returns the first question's id, or an empty string when the list is empty, which
    // callers treat as failure.
    QString firstBankQuestion() {
        const QJsonArray questions =
            test::await(h.client()->rpc(s("list_questions"), QJsonObject{{s("p_pathway"), s("st3")},
                                                                         {s("p_category"), 1},
                                                                         {s("p_specialty"), QJsonValue()},
                                                                         {s("p_subcategory"), QJsonValue()},
                                                                         {s("p_format"), QJsonValue()}}))
                .toArray();
        return questions.isEmpty() ? QString() : questions.first().toObject().value(s("id")).toString();
    }

    // A fresh random id for each answer, so no two answers sent by a test share a reference.
    static QString ref() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

    // One bank question answered to its feedback, a follow-up answered too; its session id.
    QString finishSingleQuestion() {
        const QString question = firstBankQuestion();
        if (question.isEmpty())
            return {};
        // Starts a session on that question and answers it. At most one follow-up is answered; the
        // session id is returned only if that last turn is Feedback. A second follow-up or any
        // other outcome gives an empty string.
        const PracticeStart start = test::await(practice()->start(question));
        TurnResult turn =
            test::await(practice()->answer(start.interviewQuestionId, s(kAnswer), ref(), std::nullopt));
        if (const auto* followUp = std::get_if<FollowUp>(&turn.kind))
            turn = test::await(
                practice()->answer(followUp->interviewQuestionId, s(kFollowUpAnswer), ref(), std::nullopt));
        return std::holds_alternative<Feedback>(turn.kind) ? start.sessionId : QString();
    }

    // A full interview of `kind` with every question answered and every follow-up skipped.
    QString finishInterview(const FullInterview& kind) {
        // Answers up to 40 turns. Any follow-up is skipped, and the skip's result decides the next
        // step. InterviewComplete yields the session id. A turn that is neither complete nor a
        // NextQuestion yields empty, and so does running out of steps, which stops a session that
        // never finishes from looping forever.
        const PracticeStart start = test::await(practice()->startInterview(kind, s("st3")));
        QString current = start.interviewQuestionId;
        for (int step = 0; step < 40; ++step) {
            const TurnResult turn = test::await(practice()->answer(current, s(kAnswer), ref(), std::nullopt));
            // Points at either the answer's result or the skip's result; skipped is declared
            // outside the if so the pointer stays valid after it.
            const TurnResult* result = &turn;
            TurnResult skipped;
            if (const auto* followUp = std::get_if<FollowUp>(&turn.kind)) {
                skipped = test::await(practice()->skipFollowUp(followUp->interviewQuestionId));
                result = &skipped;
            }
            if (std::holds_alternative<InterviewComplete>(result->kind))
                return start.sessionId;
            const auto* next = std::get_if<NextQuestion>(&result->kind);
            if (!next)
                return {};
            current = next->interviewQuestionId;
        }
        return {};
    }

    // Searches the current page's descendants by object name; gives null when no page is shown or
    // nothing matches.
    template <typename T> T* onPage(const QString& objectName) {
        QWidget* page = h.page();
        return page ? page->findChild<T*>(objectName) : nullptr;
    }

    // Widgets added to a shown page appear from the event loop's next turn: let them.
    // The report on the page, with every card in place (they arrive a few at a time).
    bool waitForReport() {
        // The heading shows the report has started to appear; isComplete is then polled until
        // every card has been added.
        return waitFor(s("reportHeading")) && test::waitUntil([&] {
                   auto* screen = qobject_cast<ReportScreen*>(h.page());
                   return screen && screen->isComplete();
               });
    }

    // Polls with a limit of 10000, then flushes posted events so a widget found just now has had
    // its layout applied before the caller reads or clicks it.
    bool waitFor(const QString& objectName) {
        const bool found = test::waitUntil([&] { return onPage<QWidget>(objectName) != nullptr; }, 10000);
        QCoreApplication::sendPostedEvents();
        return found;
    }

    // Gives an empty string for a missing label, so a text comparison fails instead of
    // dereferencing null.
    QString text(const char* objectName) {
        auto* label = onPage<QLabel>(s(objectName));
        return label ? label->text() : QString();
    }

    // Tests compare these lists index by index with the server's items. They rely on the screen
    // adding rows and cards in display order.
    QList<HistoryRow*> rows() { return h.page()->findChildren<HistoryRow*>(); }

    QList<QuestionCard*> cards() { return h.page()->findChildren<QuestionCard*>(); }

    // Scrolls `widget` into the page's view first: a click lands on whatever is shown at its place.
    // Layouts settle in posted events, before and after the scroll, so the widget is where the click goes.
    static void press(QWidget* widget) {
        // Inside this helper a failed assertion returns from press only; the calling test goes on.
        ASSERT_TRUE(widget);
        QCoreApplication::sendPostedEvents();
        // Walks up to the nearest enclosing scroll area only, then scrolls the widget into view
        // before the click.
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(up)) {
                scroll->ensureWidgetVisible(widget);
                break;
            }
        QCoreApplication::sendPostedEvents();
        test::click(widget);
    }

    // Searches all of the parent's descendants; a missing label and an empty one both read as
    // empty text.
    static QString childText(QWidget* parent, const char* objectName) {
        auto* label = parent->findChild<QLabel*>(s(objectName));
        return label ? label->text() : QString();
    }

    // The server is declared before the harness because members are built in declaration order,
    // and the harness needs the server's base URL.
    test::ServerProcess server{{s("--confirm-email"), s("off")}};
    test::AppHarness h{server.baseUrl()};
    QString email;
};

// A new candidate has no sessions: the spinner is there at once, then the empty message replaces
// it.
TEST_F(ReportScreens, AFreshCandidateSeesTheEmptyHistoryAndARefreshFindsANewSession) {
    h.router().push(Routes::history);
    ASSERT_TRUE(qobject_cast<HistoryScreen*>(h.page()));
    EXPECT_EQ(text("appBarTitle"), s("Your interviews"));
    EXPECT_TRUE(onPage<QWidget>(s("historySpinner")));
    ASSERT_TRUE(waitFor(s("historyEmpty")));
    EXPECT_EQ(text("historyEmpty"),
              s("Finished interviews and practice questions appear here, with their reports."));
    // An empty list means every control on the page has an accessible name.
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    readyToPractise();
    ASSERT_FALSE(finishSingleQuestion().isEmpty());
    // Nothing watches the server: the list changes only when asked to.
    EXPECT_TRUE(rows().isEmpty());
    // Only the refresh asks the server again; exactly one row is then expected, for the session
    // just finished.
    test::click(onPage<QToolButton>(s("refreshButton")));
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 1; }, 10000));
    EXPECT_FALSE(onPage<QLabel>(s("historyEmpty")));

    // F5 asks again too.
    EXPECT_TRUE(onPage<QToolButton>(s("refreshButton"))->isEnabled());
    // F5 is sent to a focused row. The refresh button is disabled while a fetch runs, so finding
    // it disabled right after the key proves a fetch began; it comes back enabled once the fetch
    // ends.
    rows().first()->setFocus();
    QTest::keyClick(rows().first(), Qt::Key_F5);
    EXPECT_FALSE(onPage<QToolButton>(s("refreshButton"))->isEnabled()) << "F5 started no fetch";
    ASSERT_TRUE(test::waitUntil([&] { return onPage<QToolButton>(s("refreshButton"))->isEnabled(); }, 10000));
    EXPECT_EQ(rows().size(), 1);
}

// Two finished sessions and one unfinished panel interview: the repository's history must hold
// exactly the two finished ones before the screen is checked.
TEST_F(ReportScreens, HistoryListsFinishedSessionsAndOpensTheirReports) {
    readyToPractise();
    const QString single = finishSingleQuestion();
    ASSERT_FALSE(single.isEmpty());
    const QString mock = finishInterview(FullInterview::mock());
    ASSERT_FALSE(mock.isEmpty());
    // An interview left unfinished is not in the history.
    test::await(practice()->startInterview(FullInterview::panel(), s("st3")));
    const QList<HistoryItem> items = test::await(practice()->history());
    ASSERT_EQ(items.size(), 2);

    h.router().push(Routes::history);
    ASSERT_TRUE(test::waitUntil([&] { return rows().size() == 2; }, 10000));
    // One divider between the two rows, none before the first or after the last.
    EXPECT_EQ(h.page()->findChildren<QFrame*>(s("historyDivider")).size(), 1);
    // In the server's order, each row as its item says.
    for (int i = 0; i < 2; ++i) {
        const HistoryItem& item = items[i];
        HistoryRow* row = rows()[i];
        SCOPED_TRACE(item.mode.toStdString());
        EXPECT_EQ(row->objectName(), s("historyRow_") + item.sessionId);
        EXPECT_EQ(row->accessibleName(), item.title());
        ASSERT_TRUE(item.completedAt);
        ASSERT_TRUE(item.overall);
        // Subtitle is the completion date in the locale's d MMM yyyy form, a middle dot, then the
        // pathway.
        EXPECT_EQ(childText(row, "historySubtitle"),
                  QLocale().toString(item.completedAt->date(), s("d MMM yyyy")) + s(" \u00B7 st3"));
        // std::lround rounds halves away from zero, so an overall of 72.5 is shown as 73%.
        const long rounded = std::lround(*item.overall);
        EXPECT_EQ(childText(row, "historyPercent"), QString::number(rounded) + s("%"));
        EXPECT_FALSE(row->findChild<QLabel*>(s("historyChevron")));
        // The icon's kind property tells a single question ("question") from a full interview
        // ("group").
        EXPECT_EQ(row->findChild<QLabel*>(s("historyIcon"))->property("kind").toString(),
                  item.sessionId == single ? s("question") : s("group"));
    }
    HistoryRow* mockRow = h.page()->findChild<HistoryRow*>(s("historyRow_") + mock);
    HistoryRow* singleRow = h.page()->findChild<HistoryRow*>(s("historyRow_") + single);
    ASSERT_TRUE(mockRow && singleRow);
    EXPECT_EQ(mockRow->accessibleName(), s("Full mock interview"));
    // A single question is titled by its question, on two lines at most.
    const QString question = test::await(practice()->report(single)).questions.first().question;
    EXPECT_EQ(singleRow->accessibleName(), question);
    // The first bank question must be over 300 characters, or the truncation checks below would
    // test nothing.
    ASSERT_GT(question.size(), 300) << "the bank's first question was expected to need cutting";
    // The elided title is computed from the laid-out width, so posted layout events are flushed
    // before reading it.
    QCoreApplication::sendPostedEvents();
    const QString shownTitle = childText(singleRow, "historyTitle");
    // One newline means two lines. The trailing ellipsis shows it was cut, and the first line must
    // be the start of the real question.
    EXPECT_EQ(shownTitle.count(QLatin1Char('\n')), 1) << shownTitle.toStdString();
    EXPECT_TRUE(shownTitle.endsWith(QChar(0x2026))) << shownTitle.toStdString();
    EXPECT_TRUE(question.startsWith(shownTitle.section(QLatin1Char('\n'), 0, 0)));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    // A click opens the mock's report; back returns; Enter opens the single question's.
    press(mockRow);
    EXPECT_EQ(h.location(), Routes::report(mock));
    ASSERT_TRUE(qobject_cast<ReportScreen*>(h.page()));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(text("reportHeading"), s("Full mock interview"));
    test::click(onPage<QToolButton>(s("backButton")));
    EXPECT_EQ(h.location(), Routes::history);
    // The row is looked up again after navigating away and back rather than reusing the earlier
    // pointer.
    singleRow = h.page()->findChild<HistoryRow*>(s("historyRow_") + single);
    singleRow->setFocus();
    QTest::keyClick(singleRow, Qt::Key_Return);
    EXPECT_EQ(h.location(), Routes::report(single));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(text("reportHeading"), s("Practice question"));
    // Caption uses the singular form for a single question.
    EXPECT_EQ(text("overallCaption"), s("Overall, across 1 question"));
}

// While the history page is shown, its provider is alive in the container.
TEST_F(ReportScreens, LeavingTheHistoryLetsItGoSoItIsFetchedAgain) {
    h.router().push(Routes::history);
    ASSERT_TRUE(waitFor(s("historyEmpty")));
    Container& container = h.app->container();
    EXPECT_TRUE(container.isAlive(interviewHistoryProvider));
    h.router().go(Routes::dashboard);
    // The page goes once the event that left it is over.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(container.isAlive(interviewHistoryProvider));
    // Pushed again, the history starts from the spinner, with no empty message yet, which shows a
    // new fetch rather than kept data.
    h.router().push(Routes::history);
    EXPECT_TRUE(onPage<QWidget>(s("historySpinner")));
    EXPECT_FALSE(onPage<QWidget>(s("historyEmpty")));
    ASSERT_TRUE(waitFor(s("historyEmpty")));
}

// A finished mock holds eight questions, an overall score, competencies and a completion time, all
// asserted before the screen is compared with them.
TEST_F(ReportScreens, AMockReportShowsItsScoresAndCardsThatOpenInPlace) {
    readyToPractise();
    const QString mock = finishInterview(FullInterview::mock());
    ASSERT_FALSE(mock.isEmpty());
    const InterviewReport report = test::await(practice()->report(mock));
    ASSERT_EQ(report.questions.size(), 8);
    ASSERT_TRUE(report.overall);
    ASSERT_FALSE(report.competencies.isEmpty());
    ASSERT_TRUE(report.completedAt);

    h.router().push(Routes::report(mock));
    EXPECT_EQ(text("appBarTitle"), s("Interview report"));
    EXPECT_TRUE(onPage<QWidget>(s("reportSpinner")));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(text("reportHeading"), s("Full mock interview"));
    // Info line is the pathway, a middle dot, then the completion date and time in the d MMM yyyy,
    // HH:mm form.
    EXPECT_EQ(text("reportInfo"),
              s("st3 \u00B7 ") + QLocale().toString(*report.completedAt, s("d MMM yyyy, HH:mm")));
    EXPECT_EQ(text("overallPercent"), QString::number(std::lround(*report.overall)) + s("%"));
    EXPECT_EQ(text("overallCaption"), s("Overall, across 8 questions"));
    EXPECT_EQ(text("competenciesHeading"), s("Competencies"));
    const auto names = h.page()->findChildren<QLabel*>(s("competencyName"));
    const auto percents = h.page()->findChildren<QLabel*>(s("competencyPercent"));
    const auto bars = h.page()->findChildren<QProgressBar*>(s("competencyBar"));
    ASSERT_EQ(names.size(), report.competencies.size());
    ASSERT_EQ(bars.size(), report.competencies.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const CompetencyScore& c = report.competencies[i];
        EXPECT_EQ(names[i]->text(), c.name);
        EXPECT_EQ(percents[i]->text(), QString::number(std::lround(c.score)) + s("%"));
        // Each bar's fill fraction is the score over 100, clamped to 0..1: a score of 64 fills
        // 0.64 and 120 fills 1.0, within 0.001.
        EXPECT_NEAR(double(bars[i]->value()) / bars[i]->maximum(), std::clamp(c.score / 100, 0.0, 1.0),
                    0.001);
    }
    EXPECT_EQ(text("questionsHeading"), s("Question by question"));
    EXPECT_EQ(text("reportNote"),
              s("This is an educational assessment to help you prepare. It is not an official NHS "
                "recruitment score and does not predict the outcome of any interview."));
    // These labels must allow selecting their text with the mouse.
    for (const char* selectableText : {"reportHeading", "reportInfo", "overallCaption", "reportNote"})
        EXPECT_TRUE(onPage<QLabel>(s(selectableText))->textInteractionFlags() & Qt::TextSelectableByMouse)
            << selectableText;

    // One closed card per question, in order, with no panel member named.
    const QList<QuestionCard*> shown = cards();
    ASSERT_EQ(shown.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const ReportQuestion& q = report.questions[i];
        QuestionCard* card = shown[i];
        EXPECT_FALSE(card->isExpanded());
        // Closed cards hold no content yet: it is built when first opened.
        EXPECT_FALSE(card->findChild<QWidget*>(s("questionContent")));
        EXPECT_EQ(childText(card, "questionTitle"), q.question);
        // With a score the subtitle reads "Question 3 · <score> / 5 · <rating label>", the rating
        // taken from the score on the question's scale. Without one it is just "Question 3".
        QString expected = s("Question %1").arg(i + 1);
        if (q.score)
            expected += s(" \u00B7 ") + ReportFormat::score(*q.score) + s(" / 5 \u00B7 ") +
                        ratingLabel(ratingFor(q.scaleMax, *q.score));
        EXPECT_EQ(childText(card, "questionSubtitle"), expected);
    }
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    // Opened, the first card shows the answer, the skipped follow-up, the feedback and its report button.
    QuestionCard* first = shown.first();
    const ReportQuestion& q = report.questions.first();
    // The expand button opens the card; its content must then be visible, not merely created.
    press(first->findChild<QToolButton*>(s("expandButton")));
    ASSERT_TRUE(first->isExpanded());
    EXPECT_TRUE(first->findChild<QWidget*>(s("questionContent"))->isVisible());
    EXPECT_EQ(childText(first, "answerHeading"), s("Your answer"));
    EXPECT_EQ(childText(first, "answerText"), s(kAnswer));
    if (q.followup) {
        EXPECT_EQ(childText(first, "followupQuestion"), *q.followup);
        EXPECT_EQ(childText(first, "followupAnswer"), s("Skipped"));
    }
    QStringList lines;
    // Each strength is one label, a bullet and two spaces before it, kept in the report's order.
    for (QLabel* line : first->findChildren<QLabel*>(s("strengthsLine")))
        lines << line->text();
    QStringList expectedLines;
    for (const QString& strength : q.strengths)
        expectedLines << s("\u2022  ") + strength;
    EXPECT_EQ(lines, expectedLines);
    // A heading is present exactly when its list has items; a missing heading label reads as empty
    // text here.
    EXPECT_EQ(childText(first, "strengthsHeading").isEmpty(), q.strengths.isEmpty());
    EXPECT_EQ(childText(first, "weaknessesHeading").isEmpty(), q.weaknesses.isEmpty());
    EXPECT_EQ(childText(first, "missingHeading").isEmpty(), q.missingElements.isEmpty());
    if (!q.strengths.isEmpty()) {
        EXPECT_EQ(childText(first, "strengthsHeading"), s("What went well"));
    }
    if (!q.weaknesses.isEmpty()) {
        EXPECT_EQ(childText(first, "weaknessesHeading"), s("To work on"));
    }
    if (!q.missingElements.isEmpty()) {
        EXPECT_EQ(childText(first, "missingHeading"), s("Points you could add"));
    }
    if (q.improvedAnswer) {
        EXPECT_EQ(childText(first, "strongerHeading"), s("A stronger answer"));
        EXPECT_EQ(childText(first, "strongerAnswer"), *q.improvedAnswer);
    }
    auto* reportButton = first->findChild<QPushButton*>(s("reportButton"));
    ASSERT_TRUE(reportButton && reportButton->isVisible());
    EXPECT_EQ(reportButton->text(), s("Report this feedback"));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
    // Pressing its title closes it again; the other cards stayed closed.
    press(first->findChild<QLabel*>(s("questionTitle")));
    EXPECT_FALSE(first->isExpanded());
    EXPECT_FALSE(shown[1]->isExpanded());

    // Reopened later, the kept report is there at once, without a fetch.
    h.router().go(Routes::dashboard);
    h.router().push(Routes::report(mock));
    EXPECT_FALSE(onPage<QWidget>(s("reportSpinner")));
    EXPECT_EQ(text("reportHeading"), s("Full mock interview"));
    ASSERT_TRUE(test::waitUntil([&] { return cards().size() == 8; }));
}

// In a panel interview the subtitle's second part names the persona who asked, and more than one
// persona must appear.
TEST_F(ReportScreens, APanelReportNamesTheMemberWhoAskedEachQuestion) {
    readyToPractise();
    const QString panel = finishInterview(FullInterview::panel());
    ASSERT_FALSE(panel.isEmpty());
    const InterviewReport report = test::await(practice()->report(panel));
    h.router().push(Routes::report(panel));
    ASSERT_TRUE(waitForReport());
    EXPECT_EQ(text("reportHeading"), s("Panel interview"));
    const QList<QuestionCard*> shown = cards();
    ASSERT_EQ(shown.size(), report.questions.size());
    QSet<QString> members;
    for (int i = 0; i < shown.size(); ++i) {
        // Splitting on the middle dot separator: parts[0] is "Question n", parts[1] the persona
        // label.
        const QStringList parts = childText(shown[i], "questionSubtitle").split(s(" \u00B7 "));
        ASSERT_GE(parts.size(), 2);
        EXPECT_EQ(parts[1], personaLabel(report.questions[i].persona));
        members << parts[1];
    }
    EXPECT_GT(members.size(), 1) << "a panel has more than one member";
}

struct FailureCase {
    const char* name;
    // True starts a mock interview and leaves it open; false uses a random id the server never
    // issued.
    bool unfinished; // an interview started and left open; otherwise an unknown id
    const char* message;
};

// Reuses the whole fixture, so each failure case runs against its own server and candidate.
class ReportFailures : public ReportScreens, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReportFailures, ShowTheirSentenceAndTryAgainAsksAgain) {
    // A random id unknown to the server, replaced by the open session's id in the unfinished case.
    QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (GetParam().unfinished) {
        readyToPractise();
        id = test::await(practice()->startInterview(FullInterview::mock(), s("st3"))).sessionId;
    }
    h.router().push(Routes::report(id));
    ASSERT_TRUE(waitFor(s("reportError")));
    EXPECT_EQ(text("reportError"), s(GetParam().message));
    // An error screen offers no PDF save, only the retry button.
    EXPECT_FALSE(onPage<QPushButton>(s("savePdfButton")));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
    auto* again = onPage<QPushButton>(s("retryButton"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->text(), s("Try again"));
    // Retry shows the spinner again, and the same failure gives the same sentence.
    test::click(again);
    EXPECT_TRUE(onPage<QWidget>(s("reportSpinner")));
    ASSERT_TRUE(waitFor(s("reportError")));
    EXPECT_EQ(text("reportError"), s(GetParam().message));
}

// The name lambda gives each instance its case name as a suffix, such as unknown and unfinished.
INSTANTIATE_TEST_SUITE_P(Reports, ReportFailures,
                         ::testing::Values(FailureCase{"unknown", false, "This report could not be found."},
                                           FailureCase{
                                               "unfinished", true,
                                               "This interview has not finished, so it has no report."}),
                         [](const auto& info) { return std::string(info.param.name); });

// The whole text of a PDF, its runs of white space made single spaces.
QString pdfText(const QString& path) {
    // The loaded document is owned here; a file that cannot be loaded gives an empty string, which
    // the caller asserts against.
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path.toStdString()));
    if (!document)
        return {};
    QString all;
    // A space after each page's text keeps the last word of one page from joining the first word
    // of the next.
    for (int i = 0; i < document->pages(); ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        const std::vector<char> utf8 = page->text().to_utf8();
        all += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())) + QLatin1Char(' ');
    }
    // Compatibility forms undo the typesetter's ligatures ("ﬁ" back to "fi").
    return all.normalized(QString::NormalizationForm_KC).simplified();
}

// A finished single question is saved three times, one save for each queued dialog answer, through
// a save chooser replaced in the container.
TEST_F(ReportScreens, AReportIsSavedAsAPdfWhereTheCandidateChooses) {
    readyToPractise();
    const QString single = finishSingleQuestion();
    ASSERT_FALSE(single.isEmpty());
    const InterviewReport report = test::await(practice()->report(single));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());

    // The save dialog is answered from this queue: a cancel, a folder that is not there, a file.
    std::vector<std::optional<QString>> answers{std::nullopt, dir.filePath(s("missing/report.pdf")),
                                                dir.filePath(s("My report.pdf"))};
    QStringList suggested;
    h.app->container().overrideWith(
        saveLocationChooserProvider,
        std::make_shared<SaveLocationChooser>(
            SaveLocationChooser{[&](QWidget*, QString suggestion) -> QCoro::Task<std::optional<QString>> {
                suggested << suggestion;
                std::optional<QString> answer = answers.front();
                answers.erase(answers.begin());
                co_return answer;
            }}));
    h.router().push(Routes::report(single));
    ASSERT_TRUE(waitFor(s("savePdfButton")));
    auto* screen = qobject_cast<ReportScreen*>(h.page());
    // Before every save the button must be enabled and labelled for saving, which shows the last
    // save has finished.
    const auto save = [&] {
        auto* button = onPage<QPushButton>(s("savePdfButton"));
        EXPECT_TRUE(button->isEnabled());
        EXPECT_EQ(button->text(), s("Save as PDF"));
        press(button);
    };

    // A cancelled save ends straight away and shows no message. The suggested name ends with
    // "/Practice question", the completion date in d MMM yyyy form, and ".pdf".
    save();
    EXPECT_FALSE(screen->isSaving());
    EXPECT_EQ(h.message(), QString()) << "a cancelled save says nothing";
    ASSERT_EQ(suggested.size(), 1);
    EXPECT_TRUE(suggested.first().endsWith(s("/Practice question ") +
                                           QLocale().toString(report.completedAt->date(), s("d MMM yyyy")) +
                                           s(".pdf")))
        << suggested.first().toStdString();

    // Writing into a missing folder fails; the message names only the file, not its folder.
    save();
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }, 10000));
    EXPECT_EQ(h.message(), s("Could not save report.pdf. Choose another folder and try again."));

    // Right after the press the save is still running: the button says Saving… and is disabled
    // until it ends.
    save();
    EXPECT_TRUE(screen->isSaving());
    EXPECT_EQ(onPage<QPushButton>(s("savePdfButton"))->text(), s("Saving\u2026"));
    EXPECT_FALSE(onPage<QPushButton>(s("savePdfButton"))->isEnabled());
    ASSERT_TRUE(test::waitUntil([&] { return !screen->isSaving(); }, 10000));
    EXPECT_EQ(h.message(), s("Saved to My report.pdf"));
    // The written file is read back as text for the checks below.
    const QString written = pdfText(dir.filePath(s("My report.pdf")));
    ASSERT_FALSE(written.isEmpty());
    const ReportQuestion& q = report.questions.first();
    // The question is simplified because pdfText collapses white space. The heading, pathway,
    // formatted overall percentage, both answers and the follow-up question must all be in the PDF
    // text.
    for (const QString& part :
         {s("Practice question"), report.pathway, ReportFormat::percent(*report.overall),
          q.question.simplified(), s(kAnswer), s(kFollowUpAnswer), q.followup.value_or(QString())})
        EXPECT_TRUE(written.contains(part)) << part.toStdString() << "\nnot in\n" << written.toStdString();
}

} // namespace
