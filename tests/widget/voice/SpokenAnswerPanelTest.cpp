/*
 * Drives a SpokenAnswerPanel through a real SpokenAnswerController that is fed by fake speech
 * input and output and a manual clock. It checks which buttons, status lines, clocks and
 * transcript views the panel shows in each phase. Each test builds a Rig, which creates the
 * controller, places the panel in a window beside a second focusable button, shows the window,
 * optionally begins the controller and settles the event loop. Time moves only through
 * Rig::advance, and the tests settle after every controller or fake call so the panel has caught
 * up before anything is read. Widgets are looked up by object name, so these names must match the
 * ones the panel sets.
 */
#include "components/voice/SpokenAnswerPanel.h"
#include "core/async/Clock.h"
#include "core/speech/SpokenAnswerController.h"
#include "tests/support/FakeSpeech.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using test::settle;

// A voice for the controller, so the question is spoken and the question phase lasts until the
// fake output finishes. Passing std::nullopt instead runs the rig without a voice.
const TtsVoice kate{u"Kate"_s, u"en-GB"_s, 1, true, true};
const QString kQuestion = u"Why do you want this post?"_s;

// Members are destroyed in reverse order of declaration. The window, and the panel it owns,
// therefore go first, and the clock and fakes the controller was built from outlive the
// controller.
struct Rig {
    ManualClock clock;
    test::FakeSpeechInput input;
    test::FakeSpeechOutput output;
    std::shared_ptr<SpokenAnswerController> c;
    QWidget window;
    SpokenAnswerPanel* panel = nullptr;

    // Passing begin as false leaves the controller unstarted, so a test can call hold() before
    // begin().
    Rig(int thinkSeconds, std::optional<TtsVoice> voice, bool voiceOnly = false, int targetSeconds = 180,
        bool begin = true) {
        c = SpokenAnswerController::create(input, output, clock,
                                           VoicePrefs{}.copyWith({.thinkSeconds = thinkSeconds}), kQuestion,
                                           targetSeconds, std::move(voice));
        // Both the layout and the panel are parented to the window, which owns and deletes them.
        auto* column = new QVBoxLayout(&window);
        panel = new SpokenAnswerPanel(c, voiceOnly, &window);
        column->addWidget(panel);
        // Something outside the panel that can hold focus.
        column->addWidget(new QPushButton(u"Elsewhere"_s, &window));
        window.resize(640, 480);
        window.show();
        if (begin)
            c->begin();
        settle();
    }
    // The controller is disposed and the loop settled while the panel is still alive, so any
    // queued updates reach a live widget.
    ~Rig() {
        c->dispose();
        settle();
    }
    void advance(std::chrono::milliseconds by) {
        clock.advance(by);
        settle();
    }
    // findChild returns nullptr when no child has that name and type. Callers such as text() then
    // dereference it, so a wrong name ends the test abruptly rather than failing an expectation.
    template <typename T = QLabel> T* find(const char* name) const {
        return panel->findChild<T*>(QString::fromLatin1(name));
    }
    QString text(const char* label) const { return find(label)->text(); }
    // The accessible name is the form a screen reader announces, which may differ from the visible
    // text.
    QString spoken(const char* label) const { return find(label)->accessibleName(); }
    // Visibility is judged relative to the panel, so the result does not depend on whether the
    // window itself is on screen.
    bool shows(const char* name) const { return find<QWidget>(name)->isVisibleTo(panel); }
    // Texts are collected in this fixed name order, not in layout order, so every expected list in
    // the tests follows this order.
    QStringList buttonsShown() const {
        QStringList shown;
        for (const char* name : {"startNowButton", "resumeHeldButton", "pauseButton", "resumeButton",
                                 "finishButton", "replayButton"})
            if (shows(name))
                shown << find<QPushButton>(name)->text();
        return shown;
    }
};

TEST(SpokenAnswerPanel, ShowsTheButtonsOfEachPhase) {
    struct Case {
        const char* what;
        std::optional<TtsVoice> voice;
        std::function<void(Rig&)> reach;
        QStringList buttons;
    };
    const auto none = [](Rig&) {};
    // Finishing speech ends the question and moves the controller into thinking, with 30 seconds
    // here.
    const auto spoken = [](Rig& r) {
        r.output.finishSpeaking();
        settle();
    };
    const QList<Case> cases{
        {"question", kate, none, {u"Start answering"_s, u"Hear the question again"_s}},
        {"thinking", kate, spoken, {u"Start answering"_s, u"Pause"_s, u"Hear the question again"_s}},
        {"held in thinking",
         kate,
         [&](Rig& r) {
             // Captured by reference, this reuses the spoken step before holding, so the hold
             // starts from thinking.
             spoken(r);
             r.c->hold();
             settle();
         },
         {u"Start answering"_s, u"Resume"_s, u"Hear the question again"_s}},
        {"held in the question",
         kate,
         [](Rig& r) {
             r.c->hold();
             settle();
         },
         {u"Start answering"_s, u"Hear the question again"_s}},
        {"recording",
         kate,
         [](Rig& r) {
             r.c->startNow();
             settle();
         },
         {u"Pause"_s, u"Finish and check"_s, u"Hear the question again"_s}},
        {"paused",
         kate,
         [](Rig& r) {
             r.c->startNow();
             settle();
             r.c->pause();
             settle();
         },
         {u"Resume"_s, u"Finish and check"_s, u"Hear the question again"_s}},
        {"reviewing",
         kate,
         [](Rig& r) {
             // closeNow jumps straight to reviewing, where the panel offers none of the tracked
             // buttons.
             r.c->closeNow();
             settle();
         },
         {}},
    };
    // Each case gets a fresh rig, so no state leaks from one phase to the next.
    for (const Case& c : cases) {
        Rig rig(30, c.voice);
        c.reach(rig);
        EXPECT_EQ(rig.buttonsShown(), c.buttons) << c.what;
    }
    // Without a voice, "Resume" is offered in every hold, even one over the question.
    Rig rig(30, std::nullopt, false, 180, false);
    rig.c->hold();
    rig.c->begin();
    settle();
    ASSERT_EQ(rig.c->answer().heldFrom(), VoicePhase::speakingQuestion);
    EXPECT_EQ(rig.buttonsShown(), (QStringList{u"Start answering"_s, u"Resume"_s}));
}

TEST(SpokenAnswerPanel, StatusAndCountdownHaveAVisibleAndASpokenForm) {
    Rig rig(30, kate);
    EXPECT_EQ(rig.text("voiceStatus"), u"The interviewer is asking the question…"_s);
    EXPECT_EQ(rig.spoken("voiceStatus"), u"The interviewer is asking the question."_s);
    EXPECT_FALSE(rig.shows("thinkLine"));

    rig.output.finishSpeaking();
    settle();
    // Thinking starts at 30 seconds, so advancing 3 seconds leaves 30 − 3 = 27 on the countdown
    // line.
    rig.advance(3s);
    EXPECT_EQ(rig.text("voiceStatus"), u"Take a moment to think."_s);
    EXPECT_EQ(rig.spoken("voiceStatus"), u"Thinking time, 30 seconds."_s);
    EXPECT_EQ(rig.text("thinkLine"), u"Listening starts in 27 s."_s);
    EXPECT_EQ(rig.spoken("thinkLine"), u"Listening starts in 27 seconds."_s);

    // Going to the background freezes the countdown at its current 27 seconds and switches the
    // line to its "time left" wording.
    rig.c->appHidden();
    settle();
    EXPECT_EQ(rig.text("voiceStatus"), u"Paused while the app was in the background."_s);
    EXPECT_EQ(rig.text("thinkLine"), u"Think time left: 27 s."_s);
    EXPECT_EQ(rig.spoken("thinkLine"), u"Think time left: 27 seconds."_s);

    rig.c->startNow();
    settle();
    EXPECT_EQ(rig.text("voiceStatus"), u"Listening. Take your time: pauses are fine."_s);
    EXPECT_FALSE(rig.shows("thinkLine"));
    // A network error while listening pauses the answer, and the problem box shows the
    // controller's own problem text verbatim.
    rig.input.error(ListenError::network);
    settle();
    EXPECT_EQ(rig.text("voiceStatus"), u"Paused: connection lost."_s);
    EXPECT_TRUE(rig.shows("voiceProblem"));
    EXPECT_EQ(rig.text("voiceProblem"), *rig.c->problem());

    // In review the status line is hidden, but the panel keeps its accessible name.
    rig.c->closeNow();
    settle();
    EXPECT_FALSE(rig.shows("voiceStatus"));
    EXPECT_EQ(rig.panel->accessibleName(), u"Spoken answer"_s);
}

TEST(SpokenAnswerPanel, TheClockRunsWhileRecordingAndTheExpectationTurnsPastTheTarget) {
    // With no thinking time and no voice, recording starts as soon as the rig begins, so the clock
    // reads 0:00 at once. A target of 120 seconds is worded as 2 minutes.
    Rig rig(0, std::nullopt, false, 120);
    EXPECT_EQ(rig.text("answerClock"), u"0:00"_s);
    EXPECT_EQ(rig.text("expectLine"), u"Panels usually expect about 2 minutes."_s);
    rig.advance(61s);
    EXPECT_EQ(rig.text("answerClock"), u"1:01"_s);
    EXPECT_EQ(rig.spoken("answerClock"), u"Answer time 1 minutes 1 seconds"_s);
    // After 61 s + 60 s = 121 s the answer is one second past the 120-second target, so the
    // expectation line changes.
    rig.advance(60s);
    EXPECT_EQ(rig.text("answerClock"), u"2:01"_s);
    EXPECT_EQ(rig.text("expectLine"), u"Past the usual 2 minutes. Finish when you are ready."_s);
}

TEST(SpokenAnswerPanel, TheTranscriptShowsInABoxOrInVoiceOnlyAsAWordCount) {
    // Both display modes are run against the same transcript so the two views can be compared.
    for (const bool voiceOnly : {false, true}) {
        Rig rig(0, std::nullopt, voiceOnly);
        EXPECT_FALSE(rig.shows("transcriptBox")) << voiceOnly;
        EXPECT_FALSE(rig.shows("wordsHeard")) << voiceOnly;
        // The double space and the tab still give 5 words, so counting splits on runs of
        // whitespace, while the box shows the text untouched.
        rig.input.result(u"I  want to\ttrain here"_s);
        settle();
        EXPECT_EQ(rig.shows("transcriptBox"), !voiceOnly) << voiceOnly;
        EXPECT_EQ(rig.shows("wordsHeard"), voiceOnly) << voiceOnly;
        if (voiceOnly)
            EXPECT_EQ(rig.text("wordsHeard"), u"5 words heard"_s);
        else
            EXPECT_EQ(rig.text("transcriptText"), u"I  want to\ttrain here"_s);
    }
}

TEST(SpokenAnswerPanel, AnUnplayedQuestionIsShownOnlyInVoiceOnly) {
    for (const bool voiceOnly : {false, true}) {
        Rig rig(0, kate, voiceOnly);
        EXPECT_FALSE(rig.shows("unplayedQuestion")) << voiceOnly;
        // Finishing without having played means the question was never heard, so only voice-only
        // mode shows its text.
        rig.output.finishSpeaking(false);
        settle();
        EXPECT_EQ(rig.shows("unplayedQuestion"), voiceOnly) << voiceOnly;
        EXPECT_EQ(rig.text("unplayedQuestionText"), kQuestion);
        // Switching the mode on a live panel flips the question box immediately, without a settle
        // step or a new panel.
        rig.panel->setVoiceOnly(!voiceOnly);
        EXPECT_EQ(rig.shows("unplayedQuestion"), !voiceOnly) << voiceOnly;
    }
}

TEST(SpokenAnswerPanel, FocusMovesToTheFirstButtonWhenThePhaseChangesUnderIt) {
    Rig rig(30, kate);
    // The window must be active, or setFocus does not make the button Qt's focus widget.
    rig.window.activateWindow();
    QApplication::setActiveWindow(&rig.window);
    rig.output.finishSpeaking();
    settle();
    auto* pause = rig.find<QPushButton>("pauseButton");
    pause->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), pause);
    // Pausing during thinking holds the answer, which hides the focused Pause button. Focus must
    // then move to the panel's first action, here "Start answering".
    QTest::mouseClick(pause, Qt::LeftButton);
    settle();
    ASSERT_EQ(rig.c->answer().phase(), VoicePhase::held);
    EXPECT_EQ(rig.panel->firstAction(), rig.find<QPushButton>("startNowButton"));
    EXPECT_EQ(QApplication::focusWidget(), rig.panel->firstAction());

    // Focus elsewhere stays where it is.
    auto* elsewhere = rig.window.findChildren<QPushButton*>().last();
    ASSERT_FALSE(rig.panel->isAncestorOf(elsewhere));
    elsewhere->setFocus();
    // Resuming changes the phase again, but focus outside the panel must not be pulled back into
    // it.
    rig.c->resume();
    settle();
    EXPECT_EQ(QApplication::focusWidget(), elsewhere);
}

} // namespace
