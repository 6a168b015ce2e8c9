/*
 * Drives the practice screen end to end against a real server reached through a fault proxy, using
 * the fixture's candidate, bank question and fake speech platform. Each test routes to a single
 * question, a mock interview or a panel, acts through named widgets, and waits on the screen's
 * hasStarted, isSending, isFollowUp and assessment state. The proxy counts and fails requests, the
 * harness clock is advanced by hand to drive retries, heartbeats and pauses in speech, and
 * stopping the server stands for a lost connection. Results are read from labels, the router
 * location, the message bar and the server's own records.
 */
#include "features/practice/PracticeScreen.h"
#include "backend/BackendClient.h"
#include "core/router/Routes.h"
#include "core/theme/ConfirmDialog.h"
#include "core/theme/DialogService.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/AnswerFeedbackRepository.h"
#include "data/PracticeRepository.h"
#include "data/VoiceRepository.h"
#include "data/providers/PracticeProviders.h"
#include "data/providers/ReportProviders.h"
#include "data/providers/VoiceProviders.h"
#include "features/practice/PracticeFeedbackView.h"
#include "tests/support/Accessibility.h"
#include "tests/support/AppHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"
#include "tests/widget/home/HomeTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

#include "tests/widget/practice/PracticeFixture.h"

namespace {

// Adds nothing to the fixture; it only gives these tests their suite name.
class PracticeScreenTest : public PracticeFixture {};

// Consent is asked before anything starts; declining returns to the question without creating a
// session, so the server's interview history stays empty.
TEST_F(PracticeScreenTest, DecliningConsentClosesWithoutAStartAndAgreeingStarts) {
    openPractice();
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("answerFeedbackConsentDialog")) != nullptr; }, 10000));
    ConfirmDialog* ask = dialog(s("answerFeedbackConsentDialog"));
    EXPECT_EQ(ask->windowTitle(), s("Before you practise"));
    EXPECT_FALSE(screen()->hasStarted());
    test::click(ask->dismissButton());
    ASSERT_TRUE(test::waitUntil([&] { return h.location() == Routes::question(questionId); }));
    EXPECT_TRUE(test::await(h.client()->rpc(s("interview_history"), QJsonObject())).toArray().isEmpty());

    // Pushing the route again asks for consent afresh, because nothing was agreed.
    h.router().push(Routes::questionPractise(questionId));
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("answerFeedbackConsentDialog")) != nullptr; }, 10000));
    test::click(dialog(s("answerFeedbackConsentDialog"))->confirmButton());
    ASSERT_TRUE(waitForQuestion());
    // The agreement is stored through the repository before the question appears.
    EXPECT_TRUE(test::await(h.app->container().read(answerFeedbackRepositoryProvider)->agreed()));
    EXPECT_EQ(text(s("speakerLine")), s("Interviewer"));
    EXPECT_EQ(text(s("lengthLine")), s("Aim for about 3 minutes spoken."));
    // test::unnamedControls must report no control without a name on the page.
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
}

TEST_F(PracticeScreenTest, TheConsentDialogStepsAsideForThePrivacyNoticeAndComesBack) {
    openPractice();
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("answerFeedbackConsentDialog")) != nullptr; }, 10000));
    auto* privacy =
        dialog(s("answerFeedbackConsentDialog"))->findChild<QPushButton*>(s("privacyNoticeButton"));
    ASSERT_TRUE(privacy);
    test::click(privacy);
    // The privacy route covers the practice screen, and no consent dialog is visible while it
    // shows.
    EXPECT_EQ(h.location(), Routes::privacy);
    EXPECT_FALSE(dialog(s("answerFeedbackConsentDialog")));
    // Popping back to practice brings the consent dialog back without reopening the route.
    h.router().pop();
    ASSERT_TRUE(dialog(s("answerFeedbackConsentDialog")));
    test::click(dialog(s("answerFeedbackConsentDialog"))->confirmButton());
    EXPECT_TRUE(waitForQuestion());
}

TEST_F(PracticeScreenTest, AFailedAgreementIsShownAndTheQuestionAsked) {
    openPractice();
    ASSERT_TRUE(test::waitUntil([&] { return dialog(s("answerFeedbackConsentDialog")) != nullptr; }, 10000));
    ConfirmDialog* first = dialog(s("answerFeedbackConsentDialog"));
    // With the server stopped, the agreement call fails once consent is confirmed.
    server->stop();
    test::click(first->confirmButton());
    ASSERT_TRUE(test::waitUntil(
        [&] {
            // The failure is shown by a fresh consent dialog, told apart from the first by its
            // pointer, and the session still has not started.
            ConfirmDialog* again = dialog(s("answerFeedbackConsentDialog"));
            return again && again != first;
        },
        10000));
    EXPECT_EQ(h.message(), s("Could not reach Panelwise. Check your connection and try again."));
    EXPECT_FALSE(screen()->hasStarted());
}

// A first answer that avoids the cannula trigger draws the follow-up; answering it ends the single
// question with rule-based feedback, and practising again restarts from the first question with no
// exchanges.
TEST_F(PracticeScreenTest, AFollowUpAnsweredEndsInFeedbackAndPractisingAgainStartsAfresh) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    const QString first = *screen()->questionText();
    type(s(kAnswer));
    // kAnswer is 61 words, below the 140 that the length line counts as one minute.
    EXPECT_EQ(text(s("lengthLine")), s("61 words \u00B7 about under a minute spoken"));
    // Ctrl+Return submits like the button, and sending is already set when keyClick returns,
    // before the server replies.
    QTest::keyClick(onPage<QPlainTextEdit>(s("answerField")), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(screen()->isSending());
    ASSERT_TRUE(waitUntilSent());
    // The message is printed when this fails, because a refused turn is reported in the message
    // bar.
    ASSERT_TRUE(screen()->isFollowUp()) << h.message().toStdString();

    // The follow-up under the question and answer it follows.
    EXPECT_EQ(text(s("speakerLine")), s("Follow-up from the interviewer"));
    // The earlier question and answer stay on screen above the follow-up.
    EXPECT_EQ(text(s("exchangeQuestion")), first);
    EXPECT_EQ(text(s("exchangeAnswer")), s(kAnswer));
    EXPECT_EQ(onPage<QPushButton>(s("skipButton"))->text(), s("Skip follow-up and get feedback"));
    EXPECT_EQ(onPage<QPushButton>(s("submitButton"))->text(), s("Submit and get feedback"));
    // Submit stays disabled while the emptied answer field has no text.
    EXPECT_FALSE(onPage<QPushButton>(s("submitButton"))->isEnabled());
    EXPECT_TRUE(onPage<QPlainTextEdit>(s("answerField"))->toPlainText().isEmpty());
    // Focus can move to the answer field after further events are processed, hence the wait.
    EXPECT_TRUE(test::waitUntil(
        [&] { return QApplication::focusWidget() == onPage<QPlainTextEdit>(s("answerField")); }));

    type(s("I would check their competence, supervise them myself and ask the site team for help."));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->assessment());
    // The heartbeat stops once feedback arrives.
    EXPECT_FALSE(screen()->heartbeatRunning());
    auto* feedback = onPage<PracticeFeedbackView>(s("feedbackView"));
    ASSERT_TRUE(feedback);
    EXPECT_EQ(text(s("ratingGuide")),
              s("Rough guide: rated by checking your answer for the expected points."));
    EXPECT_EQ(text(s("ratingLabel")), ratingLabel(screen()->assessment()->rating()));
    EXPECT_TRUE(onPage<QLabel>(s("educationalNote")));
    EXPECT_FALSE(onPage<QLabel>(s("spokenNote")));
    // Both the first question and its follow-up are kept as exchanges.
    EXPECT_EQ(screen()->exchanges().size(), 2);
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());

    test::click(onPage<QPushButton>(s("practiseAgainButton")));
    ASSERT_TRUE(waitForQuestion());
    EXPECT_FALSE(screen()->isFollowUp());
    EXPECT_TRUE(screen()->exchanges().isEmpty());
    // The same bank question is asked again.
    EXPECT_EQ(*screen()->questionText(), first);
}

// Skipping records the follow-up question with no answer, and Done pops back to the bank question.
TEST_F(PracticeScreenTest, SkippingTheFollowUpKeepsItAsAnUnansweredExchange) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    type(s(kAnswer));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->isFollowUp());
    const QString followUp = *screen()->questionText();
    test::click(onPage<QPushButton>(s("skipButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->assessment());
    ASSERT_EQ(screen()->exchanges().size(), 2);
    EXPECT_EQ(screen()->exchanges()[1].question, followUp);
    // The answer is optional and stays empty for a skipped follow-up.
    EXPECT_FALSE(screen()->exchanges()[1].answer);

    test::click(onPage<QPushButton>(s("doneButton")));
    EXPECT_EQ(h.location(), Routes::question(questionId));
}

// With the server down, sending gives up after its retries; the typed answer and the client
// reference are kept, so sending again is the same turn, and the failure is a message rather than
// a load error.
TEST_F(PracticeScreenTest, ALostConnectionKeepsTheAnswerAndItsReference) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    type(s(kAnswer));
    const QString reference = screen()->clientRef();
    server->stop();
    test::click(onPage<QPushButton>(s("submitButton")));
    // Three retries, 1 s, 3 s and 8 s apart on the app's clock.
    for (int step = 0; step < 200 && screen()->isSending(); ++step) {
        // Each step lets events run and then moves the app clock 100 ms; 200 steps give 20 s, more
        // than the 12 s the three retries take.
        QTest::qWait(5);
        h.clock->advance(100ms);
    }
    ASSERT_FALSE(screen()->isSending());
    EXPECT_EQ(h.message(),
              s("Could not send your answer. It is kept here: check your connection and try again."));
    EXPECT_EQ(onPage<QPlainTextEdit>(s("answerField"))->toPlainText(), s(kAnswer));
    EXPECT_EQ(screen()->clientRef(), reference);
    EXPECT_TRUE(onPage<QPushButton>(s("submitButton"))->isEnabled());
    // A failed send leaves the question in place instead of turning into a load error.
    EXPECT_FALSE(screen()->loadError());
}

// Escape or the close button asks before leaving a started session; Keep going leaves the text,
// reference, heartbeat and route untouched, while Leave abandons the session.
TEST_F(PracticeScreenTest, LeavingAsksOnceStartedAndKeepGoingChangesNothing) {
    agreeInAdvance();
    auto dialogs = h.app->container().read(dialogServiceProvider);
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    type(s("Half an answer"));
    const QString reference = screen()->clientRef();

    // The dialog service answers the next dialog with this result instead of waiting for a click.
    dialogs->answerNextDialog(QDialog::Rejected); // Keep going
    const int asked = dialogs->asked();
    // Escape in the answer field asks exactly once.
    QTest::keyClick(onPage<QPlainTextEdit>(s("answerField")), Qt::Key_Escape);
    EXPECT_EQ(dialogs->asked(), asked + 1);
    EXPECT_EQ(onPage<QPlainTextEdit>(s("answerField"))->toPlainText(), s("Half an answer"));
    EXPECT_EQ(screen()->clientRef(), reference);
    EXPECT_TRUE(screen()->heartbeatRunning());
    EXPECT_EQ(h.location(), Routes::questionPractise(questionId));

    dialogs->answerNextDialog(QDialog::Accepted); // Leave
    // Leave, this time through the close button.
    test::click(onPage<QWidget>(s("closeButton")));
    ASSERT_TRUE(test::waitUntil([&] { return h.location() == Routes::question(questionId); }));
    // The session was abandoned, not finished: the history stays empty.
    EXPECT_TRUE(test::await(h.client()->rpc(s("interview_history"), QJsonObject())).toArray().isEmpty());
}

// Before the question arrives there is no session to lose, so closing leaves at once and counts no
// dialog, and practising again still starts.
TEST_F(PracticeScreenTest, ClosingBeforeTheStartAsksNothingAndStartsNothing) {
    agreeInAdvance();
    auto dialogs = h.app->container().read(dialogServiceProvider);
    openPractice();
    ASSERT_FALSE(screen()->hasStarted());
    test::click(onPage<QWidget>(s("closeButton")));
    EXPECT_EQ(h.location(), Routes::question(questionId));
    EXPECT_EQ(dialogs->asked(), 0);
    h.router().push(Routes::questionPractise(questionId));
    EXPECT_TRUE(waitForQuestion()) << h.message().toStdString();
}

// The heartbeat fires on the app clock every 45 s while the session runs and stops once feedback
// arrives.
TEST_F(PracticeScreenTest, TheHeartbeatRunsEvery45SecondsUntilTheSessionEnds) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    const QByteArray beat = "/heartbeat_interview_lock";
    // Advances the app clock by wait, then waits up to 5 s of real time for the proxy's count of
    // heartbeat requests to equal expected, checking once more at the end.
    const auto beatsAfter = [&](std::chrono::milliseconds wait, int expected) {
        h.clock->advance(wait);
        return test::waitUntil([&] { return proxy.requestsTo(beat) == expected; }, 5000) ||
               proxy.requestsTo(beat) == expected;
    };
    ASSERT_TRUE(screen()->heartbeatRunning());
    // Traced: at 44 s there is none, the 45th second brings the first, and 90 s brings the second.
    EXPECT_TRUE(beatsAfter(44s, 0));
    EXPECT_TRUE(beatsAfter(1s, 1));
    EXPECT_TRUE(beatsAfter(45s, 2)) << proxy.requestsTo(beat);

    type(s(kAnswer));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    test::click(onPage<QPushButton>(s("skipButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->assessment());
    EXPECT_FALSE(screen()->heartbeatRunning());
    // 180 s would hold four more beats at 45 s each, so a count still at 2 shows the timer
    // stopped.
    h.clock->advance(180s);
    QTest::qWait(50);
    EXPECT_EQ(proxy.requestsTo(beat), 2);
}

// A mock interview of eight numbered questions uses shorter button labels, moves the position bar
// per question, clears the exchanges between questions, and replaces itself with the report at the
// end.
TEST_F(PracticeScreenTest, AMockInterviewGoesQuestionByQuestionAndHandsOverToItsReport) {
    agreeInAdvance();
    h.router().go(Routes::dashboard);
    h.router().push(Routes::interview(s("mock"), s("st3")));
    ASSERT_TRUE(waitForQuestion()) << h.message().toStdString();
    EXPECT_EQ(onPage<QLabel>(s("appBarTitle"))->text(), s("Full mock interview"));
    EXPECT_EQ(text(s("positionLabel")), s("Question 1 of 8"));
    EXPECT_EQ(onPage<QProgressBar>(s("positionBar"))->value(), 0);
    EXPECT_EQ(text(s("speakerLine")), s("Interviewer"));

    type(s(kAnswer));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    // Whether a follow-up comes depends on the question the server picks, so both paths are
    // allowed.
    if (screen()->isFollowUp()) {
        EXPECT_EQ(onPage<QPushButton>(s("skipButton"))->text(), s("Skip follow-up"));
        EXPECT_EQ(onPage<QPushButton>(s("submitButton"))->text(), s("Submit answer"));
        EXPECT_EQ(text(s("speakerLine")), s("Follow-up from the Interviewer"));
        test::click(onPage<QPushButton>(s("skipButton")));
        ASSERT_TRUE(waitUntilSent());
    }
    ASSERT_EQ(screen()->number(), 2) << h.message().toStdString();
    EXPECT_EQ(text(s("positionLabel")), s("Question 2 of 8"));
    // With one question of eight done, the bar reads 125.
    EXPECT_EQ(onPage<QProgressBar>(s("positionBar"))->value(), 125);
    EXPECT_TRUE(screen()->exchanges().isEmpty());
    EXPECT_FALSE(onPage<QWidget>(s("practiceNotice")));

    // 40 turns cover eight questions with a follow-up each, with room to spare; screen() returns
    // null once the report has replaced the page.
    for (int turn = 0; turn < 40 && screen() && !screen()->isComplete(); ++turn) {
        type(s(kAnswer));
        if (screen()->isFollowUp())
            test::click(onPage<QPushButton>(s("skipButton")));
        else
            test::click(onPage<QPushButton>(s("submitButton")));
        ASSERT_TRUE(test::waitUntil([&] { return !screen() || !screen()->isSending(); }, 15000));
        ASSERT_TRUE(h.message().isEmpty()) << h.message().toStdString();
    }
    ASSERT_TRUE(test::waitUntil([&] { return h.location().startsWith(s("/report/")); }));
    // The report took the practice screen's place: back leads to where the interview began.
    h.router().pop();
    EXPECT_EQ(h.location(), Routes::dashboard);
}

// Panel questions are asked by its members in turn; only first questions are recorded, because
// follow-ups show a "Follow-up from" line instead of the member alone.
TEST_F(PracticeScreenTest, APanelIsAskedByEachOfItsThreeMembers) {
    agreeInAdvance();
    h.router().go(Routes::dashboard);
    h.router().push(Routes::interview(s("panel"), s("st3")));
    ASSERT_TRUE(waitForQuestion()) << h.message().toStdString();
    EXPECT_EQ(onPage<QLabel>(s("appBarTitle"))->text(), s("Three-member panel"));
    QStringList speakers;
    for (int turn = 0; turn < 40 && screen() && !screen()->isComplete(); ++turn) {
        if (!screen()->isFollowUp())
            speakers << text(s("speakerLine"));
        else
            EXPECT_TRUE(text(s("speakerLine")).startsWith(s("Follow-up from the ")))
                << text(s("speakerLine")).toStdString();
        type(s(kAnswer));
        test::click(onPage<QPushButton>(s(screen()->isFollowUp() ? "skipButton" : "submitButton")));
        ASSERT_TRUE(test::waitUntil([&] { return !screen() || !screen()->isSending(); }, 15000));
    }
    ASSERT_TRUE(test::waitUntil([&] { return h.location().startsWith(s("/report/")); }));
    // At least three first questions are needed to compare the opening order.
    ASSERT_GE(speakers.size(), 3);
    EXPECT_EQ(speakers.mid(0, 3),
              (QStringList{s("Medical Director"), s("Clinical Director"), s("Lay member")}));
}

// A 503 with ai_unavailable on the practice turn ends a single question with a refusal and a retry
// button; the heartbeat stops, and retrying starts a fresh session.
TEST_F(PracticeScreenTest, FeedbackThatCannotBeProducedEndsASingleQuestionAndTryAgainStartsAnew) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    type(s(kAnswer));
    // The proxy serves this status and body for requests to that path until it is cleared.
    proxy.fail("/practice-turn", 503, R"({"error":"ai_unavailable"})");
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->loadError());
    EXPECT_EQ(text(s("refusedMessage")), s("Feedback could not be produced just now. Please try again."));
    EXPECT_FALSE(screen()->heartbeatRunning());
    EXPECT_EQ(proxy.faultsServed(), 1); // a refusal by rule is not retried

    // Clearing the fault lets the retry reach the server.
    proxy.clear();
    test::click(onPage<QPushButton>(s("retryButton")));
    ASSERT_TRUE(waitForQuestion());
    EXPECT_FALSE(screen()->loadError());
    EXPECT_TRUE(screen()->heartbeatRunning());
}

// In a full interview the same refusal only shows a message: the answer stays in the field, and
// the session and its heartbeat go on.
TEST_F(PracticeScreenTest, FeedbackThatCannotBeProducedInAFullInterviewLeavesTheQuestionWithItsAnswer) {
    agreeInAdvance();
    h.router().go(Routes::dashboard);
    h.router().push(Routes::interview(s("mock"), s("st3")));
    ASSERT_TRUE(waitForQuestion());
    type(s(kAnswer));
    proxy.fail("/practice-turn", 503, R"({"error":"ai_unavailable"})");
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    EXPECT_FALSE(screen()->loadError());
    EXPECT_EQ(h.message(), s("Feedback could not be produced just now. Please try again."));
    EXPECT_EQ(onPage<QPlainTextEdit>(s("answerField"))->toPlainText(), s(kAnswer));
    EXPECT_TRUE(screen()->heartbeatRunning());
}

// The server refuses an answer it reads as holding an NHS number; the message says so, the answer
// stays for editing, and no follow-up is asked.
TEST_F(PracticeScreenTest, AnAnswerThatNamesAPatientIsRefusedAndKept) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    // Sent through the screen as a normal answer.
    const QString answer = s("I saw the patient, NHS number 943 476 5919, on the ward and escalated early.");
    type(answer);
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    EXPECT_EQ(h.message(),
              s("Your answer seems to include an NHS number. Remove anything that could identify a "
                "patient, then submit again."));
    EXPECT_EQ(onPage<QPlainTextEdit>(s("answerField"))->toPlainText(), answer);
    // A refused answer does not move the session on to a follow-up.
    EXPECT_FALSE(screen()->isFollowUp());
}

// When the turn was already answered under another reference, the first answer is the one kept;
// the screen shows it in a notice and records it as the exchange instead of the text it sent.
TEST_F(PracticeScreenTest, AnAnswerTheServerAlreadyHeldIsShownAsTheOneUsed) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    // The same turn answered first from elsewhere, under another reference.
    const QString held = s(kAnswer);
    auto practice = h.app->container().read(practiceRepositoryProvider);
    // Answered through the repository with a client reference other than the screen's own.
    test::await(practice->answer(screen()->currentQuestionId(), held,
                                 s("9f0c6a4e-5d8b-4c59-9d6e-3b1f2a7c8d90"), std::nullopt));
    type(s("A different answer, sent second, that the server should not use."));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(h.message().isEmpty()) << h.message().toStdString();
    // The duplicate is reported by the notice, not as an error in the message bar.
    ASSERT_TRUE(onPage<QWidget>(s("practiceNotice")));
    EXPECT_EQ(text(s("noticeText")),
              s("We already had an earlier answer to this question, so we used that one:"));
    EXPECT_EQ(text(s("noticeAnswer")), held);
    ASSERT_FALSE(screen()->exchanges().isEmpty());
    EXPECT_EQ(screen()->exchanges()[0].answer, held);
}

// The question is spoken once with the installed voice; submitting stops speech, the follow-up is
// read after a one-second pause on the app clock, and the read-aloud button reads it again.
TEST_F(PracticeScreenTest, TheInterviewerReadsEachQuestionAloudAndFallsSilentWhenAnAnswerIsSent) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    const QString question = *screen()->questionText();
    // Exactly one utterance so far, and it is the question text.
    ASSERT_TRUE(test::waitUntil([&] { return h.platform.speech.spoken == QStringList{question}; }));
    EXPECT_EQ(h.platform.speech.voicesSet.last().value(s("name")), s("Amy"));
    EXPECT_DOUBLE_EQ(h.platform.speech.rates.last(), 0.45); // normal speed on this synthesiser's scale

    // Typing is the only way to answer on a computer that cannot listen, and the screen says so.
    EXPECT_TRUE(onPage<QPushButton>(s("modeType"))->isChecked());
    EXPECT_TRUE(onPage<QPushButton>(s("modeType"))->isEnabled());
    EXPECT_FALSE(onPage<QPushButton>(s("modeSpeak"))->isEnabled());
    EXPECT_FALSE(onPage<QPushButton>(s("modeVoiceOnly"))->isEnabled());
    EXPECT_EQ(text(s("modeNote")), s("Speaking is not available here."));

    // Counts speech stops so the test can show that submitting adds at least one.
    const int stops = h.platform.speech.stops;
    type(s(kAnswer));
    test::click(onPage<QPushButton>(s("submitButton")));
    EXPECT_GT(h.platform.speech.stops, stops);
    ASSERT_TRUE(waitUntilSent());
    ASSERT_TRUE(screen()->isFollowUp());
    // The follow-up is read too, once the quiet after the stop has passed.
    h.clock->advance(std::chrono::seconds(1));
    ASSERT_TRUE(test::waitUntil([&] { return h.platform.speech.spoken.size() == 2; }));
    EXPECT_EQ(h.platform.speech.spoken.last(), *screen()->questionText());

    // On request, again.
    h.clock->advance(std::chrono::seconds(1));
    // The clock is advanced around the click so any pause before speaking has passed.
    test::click(onPage<QPushButton>(s("readAloudButton")));
    h.clock->advance(std::chrono::seconds(1));
    EXPECT_TRUE(test::waitUntil([&] { return h.platform.speech.spoken.size() == 3; }));
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
}

// With readAloud saved as false before opening, nothing is spoken until the button is pressed.
TEST_F(PracticeScreenTest, QuestionsAreReadOnlyOnRequestWhenTheCandidateTurnedReadingOff) {
    agreeInAdvance();
    auto voice = h.app->container().read(voiceRepositoryProvider);
    test::await(voice->savePrefs(VoicePrefs{}.copyWith({.readAloud = false})));
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    EXPECT_FALSE(screen()->voicePrefs().readAloud);
    // A short real wait gives any queued speech the chance to start before checking that none did.
    QTest::qWait(20);
    EXPECT_TRUE(h.platform.speech.spoken.isEmpty());
    test::click(onPage<QPushButton>(s("readAloudButton")));
    EXPECT_TRUE(test::waitUntil([&] { return h.platform.speech.spoken.size() == 1; }));
}

// With no installed voice there is no read-aloud button, and the message bar says why only once in
// a run.
TEST_F(PracticeScreenTest, WithoutAnyVoiceReadingAloudIsUnavailableAndSaidOnce) {
    h.platform.speech.installed.clear();
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    EXPECT_FALSE(onPage<QPushButton>(s("readAloudButton")));
    EXPECT_EQ(h.message(), s("Questions cannot be read aloud: this computer has no voice for it."));
    EXPECT_TRUE(h.platform.speech.spoken.isEmpty());

    // The next practice of the run starts without repeating it.
    type(s(kAnswer));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    // A marker put in the message bar before practising again; finding it still there after the
    // restart shows the voice message was not shown a second time.
    MessageBar::show(h.page(), s("marker"));
    test::click(onPage<QPushButton>(s("skipButton")));
    ASSERT_TRUE(waitUntilSent());
    test::click(onPage<QPushButton>(s("practiseAgainButton")));
    ASSERT_TRUE(waitForQuestion());
    EXPECT_EQ(h.message(), s("marker"));
}

// Turning the read-aloud switch off and saving updates the screen's prefs and the server, so a new
// practice screen starts silent.
TEST_F(PracticeScreenTest, VoiceOptionsChangeTheInterviewersReadingAndAreKept) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    test::click(onPage<QWidget>(s("voiceOptionsButton")));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shown(s("voiceOptionsSheet"))) != nullptr; }));
    auto* readAloud = sheet->findChild<QAbstractButton*>(s("readAloudSwitch"));
    ASSERT_TRUE(readAloud);
    ASSERT_TRUE(readAloud->isChecked());
    // The switch starts checked, so this click turns reading aloud off.
    readAloud->click();
    test::click(sheet->findChild<QPushButton*>(s("saveVoiceOptionsButton")));
    ASSERT_TRUE(test::waitUntil([&] { return !screen()->voicePrefs().readAloud; }));

    // Kept on the server: the next practice does not read the question on its own.
    auto voice = h.app->container().read(voiceRepositoryProvider);
    // Waits until the saved prefs reach the server, loading them again on each check.
    ASSERT_TRUE(test::waitUntil([&] { return !test::await(voice->load()).prefs.readAloud; }));
    const int spoken = static_cast<int>(h.platform.speech.spoken.size());
    // A fresh practice screen for the same question, opened in place of the current one.
    h.router().replace(Routes::questionPractise(questionId));
    ASSERT_TRUE(waitForQuestion());
    QTest::qWait(20);
    EXPECT_EQ(h.platform.speech.spoken.size(), spoken);
}

// With voice consent recorded beforehand, withdrawing it from the options sheet is saved on the
// server with nothing left pending, the screen confirms it, and answering falls back to typing.
TEST_F(PracticeScreenTest, WithdrawingVoiceConsentFromTheOptionsIsSentAndSaid) {
    agreeInAdvance();
    auto voice = h.app->container().read(voiceRepositoryProvider);
    test::await(voice->recordConsent(true, VoiceConsent::recordingPurpose(),
                                     VoiceConsent::currentRecordingVersion(), std::nullopt));
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    test::click(onPage<QWidget>(s("voiceOptionsButton")));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shown(s("voiceOptionsSheet"))) != nullptr; }));
    auto* withdraw = sheet->findChild<QPushButton*>(s("withdrawVoiceButton"));
    ASSERT_TRUE(withdraw);
    test::click(withdraw);
    ASSERT_TRUE(test::waitUntil(
        [&] { return h.message() == s("Consent withdrawn. You can keep practising by typing."); }));
    // Loads the consent again on each check until the server no longer shows it as agreed.
    ASSERT_TRUE(test::waitUntil([&] { return !test::await(voice->load()).consent.voiceAgreed(); }));
    EXPECT_FALSE(test::await(voice->hasUnsavedWithdrawal()));
    EXPECT_EQ(screen()->answerMode(), AnswerMode::type);
}

} // namespace
