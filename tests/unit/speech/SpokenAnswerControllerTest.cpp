/*
 * Exercises SpokenAnswerController with fake speech input and output and a manual clock. It
 * follows an answer from reading the question, through the thinking countdown, listening and
 * pauses, to finishing and review. Each Rig creates the controller through create, counts its
 * changed signals and disposes it on teardown. Tests fire the fakes' events and move the clock,
 * then settle so the controller's coroutines catch up. They check phase, pause cause, problem
 * text, transcript and the fakes' call counts, with timings tested at their exact millisecond
 * edges.
 */
#include "core/speech/SpokenAnswerController.h"
#include "core/async/Clock.h"
#include "tests/support/FakeSpeech.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using test::settle;

const TtsVoice kate{u"Kate"_s, u"en-GB"_s, 1, true, true};
const QString kQuestion = u"Tell me about a time you led a team."_s;

// Shown after the fifth quick end of a listening run in a row.
const QString kKeepsStopping =
    u"Listening keeps stopping. What you said is kept: resume to try again, or finish and type the rest."_s;
// Shown when 900 seconds of recording, pauses excluded, end the answer.
const QString kCapped =
    u"You have been answering for 15 minutes, so listening has stopped. Check your answer below."_s;

VoicePrefs prefsWith(int thinkSeconds, const QString& locale = u"en-GB"_s) {
    // Only the rate, thinking seconds and speech locale differ from the defaults; the 1.2 rate is
    // what the output fake receives.
    return VoicePrefs{}.copyWith({.rate = 1.2, .thinkSeconds = thinkSeconds, .speechLocale = locale});
}

struct Rig {
    ManualClock clock;
    test::FakeSpeechInput input;
    test::FakeSpeechOutput output;
    bool screenReader = false;
    int notifications = 0;
    std::shared_ptr<SpokenAnswerController> c;

    explicit Rig(int thinkSeconds = 0, std::optional<TtsVoice> voice = std::nullopt,
                 int targetSeconds = 180) {
        input.engineValue = SpeechEngine::byId(u"web_chrome"_s);
        // The screen-reader lambda reads the rig's field each time it is called, so a test can
        // switch it on after construction.
        c = SpokenAnswerController::create(input, output, clock, prefsWith(thinkSeconds), kQuestion,
                                           targetSeconds, std::move(voice), [this] { return screenReader; });
        QObject::connect(c.get(), &SpokenAnswerController::changed, [this] { ++notifications; });
    }
    ~Rig() {
        // The destructor body runs before the fakes and clock are destroyed, so disposal and its
        // pending waits end while those objects still exist.
        if (c)
            c->dispose();
        settle();
    }
    void advance(std::chrono::milliseconds by) {
        clock.advance(by);
        settle();
    }
    VoicePhase phase() const { return c->answer().phase(); }
    // Each listen call on the fake adds a run, including one that fails to start, so this counts
    // listening attempts.
    int listens() const { return static_cast<int>(input.runs.size()); }
    // Begins an answer with no thinking time and no voice: it listens at once.
    void startListening() {
        c->begin();
        settle();
        ASSERT_EQ(phase(), VoicePhase::recording);
        ASSERT_TRUE(input.listening());
    }
};

// The question is read at the preference rate and has no time limit here. Thinking starts only
// when the reading finishes, so listening starts 15 s later with the preference locale.
TEST(SpokenAnswerController, ReadsTheQuestionCountsDownTheThinkingTimeAndThenListens) {
    Rig rig(15, kate);
    rig.c->begin();
    settle();
    EXPECT_EQ(rig.output.spoken, QStringList{kQuestion});
    EXPECT_EQ(rig.output.rates, QList<double>{1.2});
    EXPECT_EQ(rig.phase(), VoicePhase::speakingQuestion);
    rig.advance(20s); // the question takes as long as it takes
    EXPECT_EQ(rig.phase(), VoicePhase::speakingQuestion);

    rig.output.finishSpeaking(true);
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    EXPECT_FALSE(rig.c->questionUnplayed());
    rig.advance(14s);
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    EXPECT_EQ(rig.listens(), 0);
    rig.advance(1s);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    ASSERT_EQ(rig.listens(), 1);
    EXPECT_EQ(rig.input.lastLocale(), u"en-GB"_s);
    EXPECT_EQ(rig.c->localeUsed(), u"en-GB"_s);
    EXPECT_TRUE(rig.c->hasListened());
    EXPECT_EQ(rig.c->engine(), SpeechEngine::byId(u"web_chrome"_s));
}

// With zero thinking seconds, listening follows the reading directly. A reading that reports false
// only marks the question unplayed and raises no problem.
TEST(SpokenAnswerController, WithoutThinkingTimeListeningFollowsTheQuestionAndAFailedReadingIsNoError) {
    for (const bool spoken : {true, false}) {
        Rig rig(0, kate);
        rig.c->begin();
        settle();
        EXPECT_EQ(rig.listens(), 0) << spoken;
        rig.output.finishSpeaking(spoken);
        settle();
        EXPECT_EQ(rig.phase(), VoicePhase::recording) << spoken;
        EXPECT_EQ(rig.listens(), 1) << spoken;
        EXPECT_EQ(rig.c->questionUnplayed(), !spoken) << spoken;
        EXPECT_EQ(rig.c->problem(), std::nullopt) << spoken;
    }
}

// With no voice, the question counts as done at once and replay does nothing, so the replay count
// stays at zero.
TEST(SpokenAnswerController, WithoutAVoiceTheQuestionIsNotReadAndCannotBeHeardAgain) {
    Rig rig(30);
    rig.c->begin();
    settle();
    EXPECT_TRUE(rig.output.spoken.isEmpty());
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    EXPECT_TRUE(rig.c->answer().questionDone());
    rig.c->replay();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    EXPECT_EQ(rig.c->answer().replays(), 0);
    EXPECT_TRUE(rig.output.spoken.isEmpty());
}

// startNow stops the reading and skips the 60 s countdown. The stopped reading neither marks the
// question unplayed nor starts a second run.
TEST(SpokenAnswerController, StartNowSkipsTheQuestionAndTheThinkingTime) {
    Rig rig(60, kate);
    rig.c->begin();
    settle();
    ASSERT_TRUE(rig.output.speaking());
    rig.c->startNow();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.output.stops, 1);
    EXPECT_EQ(rig.listens(), 1);
    // The silenced reading finishes late and changes nothing.
    EXPECT_FALSE(rig.c->questionUnplayed());
    EXPECT_EQ(rig.listens(), 1);
}

// Quick ends restart after 250, 500, 1000 and 2000 ms; each pass checks 1 ms before the delay and
// at it. The fifth quick end in a row pauses instead, with the recogniser as cause, and no restart
// follows. Resume resets the count, so the next quick end waits 250 ms again.
TEST(SpokenAnswerController, QuickRunEndsBackOffAndTheFifthPausesTheAnswer) {
    Rig rig;
    rig.startListening();
    const QList<std::chrono::milliseconds> backOff{250ms, 500ms, 1000ms, 2000ms};
    for (int i = 0; i < backOff.size(); ++i) {
        rig.input.end();
        settle();
        rig.advance(backOff[i] - 1ms);
        EXPECT_EQ(rig.listens(), i + 1) << "restarted early after quick end " << i + 1;
        rig.advance(1ms);
        EXPECT_EQ(rig.listens(), i + 2) << "no restart after quick end " << i + 1;
    }
    rig.input.end();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::recogniser);
    EXPECT_EQ(rig.c->problemKind(), ListenError::other);
    EXPECT_EQ(rig.c->problem(), kKeepsStopping);
    rig.advance(10s);
    EXPECT_EQ(rig.listens(), 5);

    // Resuming starts counting afresh.
    rig.c->resume();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.c->problem(), std::nullopt);
    EXPECT_EQ(rig.listens(), 6);
    rig.input.end();
    rig.advance(250ms);
    EXPECT_EQ(rig.listens(), 7);
}

// A run that produced text, or that lasted 2000 ms, is not quick. It clears the two quick ends
// counted so far and restarts after 300 ms, instead of the 1000 ms a third quick end would wait.
TEST(SpokenAnswerController, ARunWithTextOrALongOneResetsTheQuickEndsAndRestartsAfter300Ms) {
    struct Case {
        const char* what;
        bool withText;
        std::chrono::milliseconds lasts;
    };
    const QList<Case> cases{{"text", true, 100ms}, {"two seconds of silence", false, 2000ms}};
    for (const Case& c : cases) {
        Rig rig;
        rig.startListening();
        rig.input.end(); // quick: 250
        rig.advance(250ms);
        rig.input.end(); // quick: 500
        rig.advance(500ms);
        ASSERT_EQ(rig.listens(), 3) << c.what;
        if (c.withText)
            rig.input.result(u"I think"_s);
        rig.advance(c.lasts);
        rig.input.end();
        rig.advance(299ms);
        EXPECT_EQ(rig.listens(), 3) << c.what;
        rig.advance(1ms);
        EXPECT_EQ(rig.listens(), 4) << c.what;
        // The next quick end is the first again.
        rig.input.end();
        rig.advance(250ms);
        EXPECT_EQ(rig.listens(), 5) << c.what;
        EXPECT_EQ(rig.phase(), VoicePhase::recording) << c.what;
    }
}

// hold pauses for a dialog and stops listening. Hiding the app then takes over the cause. Once the
// cause is appHidden, neither release nor appShown resumes; only resume does, starting a second
// run.
TEST(SpokenAnswerController, ADialogPausesTheAnswerAndHidingTheAppKeepsItPausedAfterTheDialogCloses) {
    Rig rig;
    rig.startListening();
    rig.c->hold();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::dialog);
    EXPECT_EQ(rig.input.stops, 1);
    EXPECT_EQ(rig.c->holdCount(), 1);

    rig.c->appHidden();
    settle();
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::appHidden);
    rig.c->release();
    settle();
    rig.c->appShown();
    rig.advance(5s);
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::appHidden);
    EXPECT_EQ(rig.listens(), 1);

    rig.c->resume();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.listens(), 2);
}

// Holds nest by count. The first release leaves one hold and the answer paused; the second
// resumes. An extra release keeps the count at zero.
TEST(SpokenAnswerController, NestedDialogsResumeOnlyWhenTheLastCloses) {
    Rig rig;
    rig.startListening();
    rig.c->hold();
    rig.c->hold();
    settle();
    rig.c->release();
    rig.advance(1s);
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.listens(), 1);
    rig.c->release();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.listens(), 2);
    // A release without a hold changes nothing.
    rig.c->release();
    EXPECT_EQ(rig.c->holdCount(), 0);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
}

// A hold during the reading stops the output and parks the answer in held, remembering
// speakingQuestion. Time then has no effect, and release reads the question from the start, so two
// readings are logged.
TEST(SpokenAnswerController, ADialogOverTheQuestionStopsTheReadingAndItsCloseReadsItAgain) {
    Rig rig(15, kate);
    rig.c->begin();
    settle();
    rig.c->hold();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::held);
    EXPECT_EQ(rig.c->answer().heldFrom(), VoicePhase::speakingQuestion);
    EXPECT_EQ(rig.output.stops, 1);
    rig.advance(30s);
    EXPECT_EQ(rig.phase(), VoicePhase::held);
    EXPECT_FALSE(rig.c->questionUnplayed()); // the silenced reading is not a failed one

    rig.c->release();
    settle();
    EXPECT_EQ(rig.output.spoken.size(), 2);
    EXPECT_EQ(rig.phase(), VoicePhase::speakingQuestion);
    rig.output.finishSpeaking();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
}

// A hold placed before begin keeps the answer held, and nothing is read until release.
TEST(SpokenAnswerController, ADialogOpenedBeforeBeginHoldsTheAnswerUntilItCloses) {
    Rig rig(15, kate);
    rig.c->hold();
    rig.c->begin();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::held);
    EXPECT_TRUE(rig.output.spoken.isEmpty());
    rig.c->release();
    settle();
    EXPECT_EQ(rig.output.spoken, QStringList{kQuestion});
}

// Hiding the app after 10 of 30 thinking seconds freezes the countdown. Sixty hidden seconds still
// leave 20, showing the app keeps the answer held, and after resume the 20th second starts
// recording.
TEST(SpokenAnswerController, ThinkingTimeStandsStillWhileTheAppIsHiddenAndContinuesOnResume) {
    Rig rig(30);
    rig.c->begin();
    rig.advance(10s);
    rig.c->appHidden();
    rig.advance(60s);
    rig.c->appShown();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::held);
    EXPECT_EQ(rig.c->answer().thinkRemaining(rig.c->now()), 20);
    rig.c->resume();
    rig.advance(19s);
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    rig.advance(1s);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
}

// A replay during the first reading restarts it without counting. A replay while thinking counts,
// reads the question again and resets the countdown to the full 30 s.
TEST(SpokenAnswerController, ReplaysDuringTheFirstReadingAreNotCountedAndLaterOnesAre) {
    Rig rig(30, kate);
    rig.c->begin();
    settle();
    rig.c->replay();
    settle();
    EXPECT_EQ(rig.c->answer().replays(), 0);
    EXPECT_EQ(rig.output.spoken.size(), 2);
    rig.output.finishSpeaking();
    settle();
    ASSERT_EQ(rig.phase(), VoicePhase::thinking);

    rig.c->replay();
    settle();
    EXPECT_EQ(rig.c->answer().replays(), 1);
    EXPECT_EQ(rig.phase(), VoicePhase::speakingQuestion);
    EXPECT_EQ(rig.output.spoken.size(), 3);
    rig.output.finishSpeaking();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    EXPECT_EQ(rig.c->answer().thinkRemaining(rig.c->now()), 30);
}

// A replay while recording stops the run and pauses with user as cause. The reading starts only
// after the 300 ms quiet period. The answer stays paused afterwards with its transcript kept,
// until resume starts a second run.
TEST(SpokenAnswerController, ReplayWhileListeningStopsTheRunWaitsForQuietAndStaysPaused) {
    Rig rig(0, kate);
    rig.c->begin();
    settle();
    rig.output.finishSpeaking();
    settle();
    ASSERT_EQ(rig.listens(), 1);
    rig.input.result(u"First part"_s);

    rig.c->replay();
    settle();
    EXPECT_EQ(rig.input.stops, 1);
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::user);
    EXPECT_EQ(rig.output.spoken.size(), 1);
    rig.advance(299ms);
    EXPECT_EQ(rig.output.spoken.size(), 1);
    rig.advance(1ms);
    EXPECT_EQ(rig.output.spoken.size(), 2);
    rig.output.finishSpeaking();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::paused);
    EXPECT_EQ(rig.c->answer().replays(), 1);
    EXPECT_EQ(rig.listens(), 1);
    EXPECT_EQ(rig.c->answer().transcript(), u"First part"_s);

    rig.c->resume();
    settle();
    EXPECT_EQ(rig.listens(), 2);
}

// The stop never confirms, so the replay is still waiting when resume arrives, and resume waits on
// the same stop. When the first run ends and the stop returns, the newer resume wins: nothing is
// read and listening restarts.
TEST(SpokenAnswerController, AReplayWaitingForTheRecogniserGivesWayToANewerAction) {
    Rig rig(0, kate);
    rig.c->begin();
    settle();
    rig.output.finishSpeaking();
    settle();
    rig.input.stopEndsRun = false;
    rig.input.stopsHang = true;
    rig.c->replay();
    settle();
    rig.c->resume(); // waits for the stop before listening again
    settle();
    EXPECT_EQ(rig.listens(), 1);
    rig.input.end(0);
    rig.input.releaseStops();
    rig.advance(1s);
    EXPECT_EQ(rig.output.spoken.size(), 1); // the replay gave up
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.listens(), 2);
}

// With a stop that hangs, finish stays in finishing for 2999 ms and moves to review at 3000 ms.
TEST(SpokenAnswerController, AStopTheRecogniserNeverConfirmsIsGivenUpAfterThreeSeconds) {
    Rig rig;
    rig.startListening();
    rig.input.stopEndsRun = false;
    rig.input.stopsHang = true;
    rig.c->finish();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::finishing);
    rig.advance(2999ms);
    EXPECT_EQ(rig.phase(), VoicePhase::finishing);
    rig.advance(1ms);
    EXPECT_EQ(rig.phase(), VoicePhase::reviewing);
}

// Results still count while finishing: the final text delivered during the stop replaces the
// interim one in the transcript.
TEST(SpokenAnswerController, FinishKeepsTheLastWordsTheRecogniserDeliversWhileStopping) {
    Rig rig;
    rig.startListening();
    rig.input.stopEndsRun = false;
    rig.input.result(u"I would"_s);
    rig.c->finish();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::finishing);
    rig.input.result(u"I would escalate."_s, true);
    rig.input.end();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::reviewing);
    EXPECT_EQ(rig.c->answer().transcript(), u"I would escalate."_s);
    EXPECT_FALSE(rig.c->capped());
    EXPECT_EQ(rig.c->problem(), std::nullopt);
}

// Within a run only the latest text is kept, and the texts of separate runs are joined with a
// space. The 3 s advance makes the first run long, so it restarts after 300 ms.
TEST(SpokenAnswerController, TranscriptJoinsTheLastTextOfEachRunAcrossRestarts) {
    Rig rig;
    rig.startListening();
    rig.input.result(u"I"_s);
    rig.input.result(u"I led"_s);
    rig.input.result(u"I led a team."_s, true);
    rig.advance(3s);
    rig.input.end();
    rig.advance(300ms);
    ASSERT_EQ(rig.listens(), 2);
    rig.input.result(u"It went well."_s, true);
    rig.c->finish();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::reviewing);
    EXPECT_EQ(rig.c->answer().transcript(), u"I led a team. It went well."_s);
}

// Recording time excludes pauses: 100 s, a 200 s pause, then 799 s give 899. One more second
// reaches the 900 s cap, which ends in review with the cap message and no problem kind.
TEST(SpokenAnswerController, FifteenMinutesOfRecordingFinishWithTheCapMessageAndPausesDoNotCount) {
    Rig rig;
    rig.startListening();
    rig.advance(100s);
    rig.c->pause();
    rig.advance(200s);
    rig.c->resume();
    settle();
    rig.advance(799s);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.c->answer().answerSeconds(rig.c->now()), 899);
    rig.advance(1s);
    EXPECT_EQ(rig.phase(), VoicePhase::reviewing);
    EXPECT_TRUE(rig.c->capped());
    EXPECT_EQ(rig.c->problem(), kCapped);
    EXPECT_EQ(rig.c->problemKind(), std::nullopt);
    EXPECT_EQ(rig.c->answer().answerSeconds(rig.c->now()), 900);
    EXPECT_EQ(rig.c->answer().pausedSeconds(rig.c->now()), 200);
}

// Each error kind maps to a cause and a message; only network pauses with its own cause. For
// other, the message depends on whether the error came at once or after 2 s. Each case is tried on
// a running recogniser, and quick ones also on a listen that fails to start; no case restarts
// within 10 s.
TEST(SpokenAnswerController, EveryListeningProblemBecomesAPauseWithItsMessage) {
    struct Case {
        ListenError kind;
        bool quick;
        PauseCause cause;
        QString message;
    };
    const QList<Case> cases{
        {ListenError::denied, true, PauseCause::recogniser,
         u"Microphone or speech recognition access is off. Allow it for this site or app, then resume, or "
         u"type "
         u"your answer."_s},
        {ListenError::network, false, PauseCause::network,
         u"The connection to the speech service was lost. What you said is kept: resume when you are back "
         u"online, or finish and type the rest."_s},
        {ListenError::language, true, PauseCause::recogniser,
         u"Speech to text cannot use the accent you chose. In Voice options, pick another under \"Your "
         u"accent, "
         u"for speech to text\". Then resume, or type your answer."_s},
        {ListenError::microphone, false, PauseCause::recogniser,
         u"No microphone was found, or another app is using it. Check your microphone, then resume, or type "
         u"your answer."_s},
        {ListenError::other, true, PauseCause::recogniser,
         u"Speech recognition could not start. Resume to try again, or type your answer."_s},
        {ListenError::other, false, PauseCause::recogniser,
         u"Speech recognition stopped. What you said is kept: resume, or finish and type the rest."_s},
    };
    for (const Case& c : cases) {
        const auto where = [&] { return std::to_string(int(c.kind)) + (c.quick ? " quick" : " late"); };
        // Reported by the running recogniser.
        {
            Rig rig;
            rig.startListening();
            if (!c.quick)
                rig.advance(2s);
            rig.input.error(c.kind);
            settle();
            EXPECT_EQ(rig.phase(), VoicePhase::paused) << where();
            EXPECT_EQ(rig.c->answer().pauseCause(), c.cause) << where();
            EXPECT_EQ(rig.c->problemKind(), c.kind) << where();
            EXPECT_EQ(rig.c->problem(), c.message) << where();
            EXPECT_EQ(rig.input.stops, 1) << where();
            rig.advance(10s);
            EXPECT_EQ(rig.listens(), 1) << where();
        }
        // A run that could not start is always quick.
        if (c.quick) {
            Rig rig;
            rig.input.listenFails = c.kind;
            rig.c->begin();
            settle();
            EXPECT_EQ(rig.c->problem(), c.message) << where();
            EXPECT_EQ(rig.c->answer().pauseCause(), c.cause) << where();
            rig.advance(10s);
            EXPECT_EQ(rig.listens(), 1) << where();
        }
    }
    // A listen that throws counts as another problem.
    Rig rig;
    // A listen that throws is treated as a quick failure of kind other, so it shows the message in
    // cases[4].
    rig.input.listenThrows = true;
    rig.c->begin();
    settle();
    EXPECT_EQ(rig.c->problemKind(), ListenError::other);
    EXPECT_EQ(rig.c->problem(), cases[4].message);
}

// Errors from a run that a pause stopped, or that a restart replaced, change nothing. The leading
// number picks the run by order, starting at 0; an error given without one goes to the current
// run.
TEST(SpokenAnswerController, ErrorsOfStoppedOrSupersededRunsAreIgnored) {
    Rig rig;
    rig.startListening();
    // Stopped by a pause: its late error changes nothing.
    rig.c->pause();
    settle();
    rig.input.error(0, ListenError::network);
    EXPECT_EQ(rig.c->problem(), std::nullopt);
    EXPECT_EQ(rig.c->answer().pauseCause(), PauseCause::user);

    rig.c->resume();
    settle();
    ASSERT_EQ(rig.listens(), 2);
    rig.input.error(0, ListenError::network);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);

    // Ended by itself and replaced by a restart.
    rig.advance(3s);
    rig.input.end();
    rig.advance(300ms);
    ASSERT_EQ(rig.listens(), 3);
    rig.input.error(1, ListenError::microphone);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.c->problem(), std::nullopt);

    // The current run's error still counts.
    rig.input.error(ListenError::denied);
    EXPECT_EQ(rig.c->problemKind(), ListenError::denied);
}

// After a pause and resume, the stopped run is still reporting because its stop did not end it.
// Its network error is ignored, and the new run starts only when the old one ends.
TEST(SpokenAnswerController, AnErrorOfARunStillStoppingDoesNotPauseTheResumedAnswer) {
    Rig rig;
    rig.startListening();
    rig.input.stopEndsRun = false;
    rig.c->pause();
    settle();
    rig.c->resume(); // listening waits for the stopped run to end
    settle();
    ASSERT_EQ(rig.phase(), VoicePhase::recording);
    rig.input.error(ListenError::network);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    EXPECT_EQ(rig.c->problem(), std::nullopt);
    EXPECT_EQ(rig.listens(), 1);
    rig.input.end();
    settle();
    EXPECT_EQ(rig.listens(), 2);
}

// An error after a run ended, but before its restart, pauses the answer and drops the pending
// restart.
TEST(SpokenAnswerController, AnErrorAfterTheRunEndedCancelsItsRestart) {
    Rig rig;
    rig.startListening();
    rig.input.end();
    rig.input.error(ListenError::network);
    rig.advance(5s);
    EXPECT_EQ(rig.listens(), 1);
    EXPECT_EQ(rig.c->problemKind(), ListenError::network);
}

// Options with the same accent keep a language problem, and a different accent clears it.
// localeUsed stays en-GB until a run actually listens in en-US.
TEST(SpokenAnswerController, ANewAccentClearsALanguageProblemAndIsUsedFromTheNextRun) {
    Rig rig;
    rig.startListening();
    rig.input.error(ListenError::language);
    settle();
    ASSERT_EQ(rig.c->problemKind(), ListenError::language);

    rig.c->applyOptions(prefsWith(0), std::nullopt); // same accent
    EXPECT_EQ(rig.c->problemKind(), ListenError::language);
    rig.c->applyOptions(prefsWith(0, u"en-US"_s), std::nullopt);
    EXPECT_EQ(rig.c->problem(), std::nullopt);
    EXPECT_EQ(rig.c->problemKind(), std::nullopt);
    EXPECT_EQ(rig.c->localeUsed(), u"en-GB"_s); // the last run's, until the next one
    rig.c->resume();
    settle();
    EXPECT_EQ(rig.input.lastLocale(), u"en-US"_s);
    EXPECT_EQ(rig.c->localeUsed(), u"en-US"_s);
}

// A new accent neither touches the run already listening nor clears a network problem.
TEST(SpokenAnswerController, ANewAccentLeavesOtherProblemsAndARunningRunAlone) {
    Rig rig;
    rig.startListening();
    rig.c->applyOptions(prefsWith(0, u"en-IE"_s), std::nullopt);
    EXPECT_EQ(rig.c->localeUsed(), u"en-GB"_s);
    rig.input.error(ListenError::network);
    settle();
    rig.c->applyOptions(prefsWith(0, u"en-US"_s), std::nullopt);
    EXPECT_EQ(rig.c->problemKind(), ListenError::network);
}

// New thinking seconds restart the countdown from the full new value: after 20 of 30 s, applying
// 60 needs 60 more.
TEST(SpokenAnswerController, NewThinkingTimeRestartsTheCountdown) {
    Rig rig(30);
    rig.c->begin();
    rig.advance(20s);
    rig.c->applyOptions(prefsWith(60), std::nullopt);
    rig.advance(59s);
    EXPECT_EQ(rig.phase(), VoicePhase::thinking);
    rig.advance(1s);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
}

// With a screen reader, the phase is recording at once, but the first listen waits 1500 ms.
TEST(SpokenAnswerController, WithAScreenReaderListeningStartsAfterOneAndAHalfSeconds) {
    Rig rig;
    rig.screenReader = true;
    rig.c->begin();
    settle();
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
    rig.advance(1499ms);
    EXPECT_EQ(rig.listens(), 0);
    rig.advance(1ms);
    EXPECT_EQ(rig.listens(), 1);
}

// closeNow cancels the run rather than stopping it, and goes to review at once. Results and errors
// the cancelled run sends later are dropped, and nothing restarts.
TEST(SpokenAnswerController, CloseNowReviewsAtOnceCancelsListeningAndIgnoresTheRunAfterwards) {
    Rig rig;
    rig.startListening();
    rig.input.result(u"Heard so far"_s);
    const int before = rig.input.stops;
    rig.c->closeNow();
    EXPECT_EQ(rig.phase(), VoicePhase::reviewing);
    EXPECT_EQ(rig.input.cancels, 1);
    EXPECT_EQ(rig.input.stops, before);
    rig.input.result(0, u"Late words"_s, true);
    rig.input.error(0, ListenError::network);
    rig.advance(5s);
    EXPECT_EQ(rig.c->answer().transcript(), u"Heard so far"_s);
    EXPECT_EQ(rig.c->problem(), std::nullopt);
    EXPECT_EQ(rig.listens(), 1);
}

// changed fires once a second while the thinking or recording clock runs, five times in five
// seconds. A pause during thinking leaves the answer held and the clock silent.
TEST(SpokenAnswerController, TheClocksNotifyEverySecondOnlyWhileTheyMove) {
    struct Case {
        const char* what;
        int thinkSeconds;
        bool pause;
        int notifications; // over five seconds
    };
    const QList<Case> cases{{"thinking", 30, false, 5}, {"recording", 0, false, 5}, {"held", 30, true, 0}};
    for (const Case& c : cases) {
        Rig rig(c.thinkSeconds);
        rig.c->begin();
        settle();
        if (c.pause)
            rig.c->pause();
        settle();
        rig.notifications = 0;
        rig.advance(5s);
        EXPECT_EQ(rig.notifications, c.notifications) << c.what;
    }
}

// Dispose during the screen reader's wait ends that wait without listening and leaves no timer;
// calling it twice is harmless. After disposal every operation is ignored, sends no signal and
// leaves the phase unchanged.
TEST(SpokenAnswerController, DisposeWakesPendingWaitsAndNothingNotifiesAfterwards) {
    Rig rig(0, kate);
    rig.screenReader = true;
    rig.c->begin();
    settle();
    rig.output.finishSpeaking();
    settle();
    ASSERT_EQ(rig.phase(), VoicePhase::recording); // waiting out the screen reader's grace
    rig.c->dispose();
    rig.c->dispose();
    const int after = rig.notifications;
    settle();
    rig.advance(10s);
    EXPECT_EQ(rig.listens(), 0);
    EXPECT_EQ(rig.clock.pendingTimers(), 0);
    // Every operation is now ignored.
    rig.c->begin();
    rig.c->hold();
    rig.c->release();
    rig.c->resume();
    rig.c->startNow();
    rig.c->replay();
    rig.c->finish();
    rig.c->closeNow();
    rig.c->applyOptions(prefsWith(30), kate);
    settle();
    EXPECT_EQ(rig.notifications, after);
    EXPECT_EQ(rig.phase(), VoicePhase::recording);
}

// Dispose cancels a run even while finish waits on its hung stop. That finish wakes and returns
// without reaching review, and the run's later events are dropped. During the reading, dispose
// stops the output and leaves the input alone.
TEST(SpokenAnswerController, DisposeCancelsListeningAndSilencesTheQuestion) {
    {
        Rig rig;
        rig.startListening();
        rig.input.stopEndsRun = false;
        rig.input.stopsHang = true;
        rig.c->finish(); // waits on a stop that never comes
        settle();
        rig.c->dispose();
        settle();
        const int after = rig.notifications;
        rig.input.result(0, u"late"_s, true);
        rig.input.end(0);
        rig.input.error(0, ListenError::network);
        settle();
        EXPECT_EQ(rig.input.cancels, 1);
        EXPECT_EQ(rig.phase(), VoicePhase::finishing); // the finish woke and gave up
        EXPECT_EQ(rig.notifications, after);
        EXPECT_EQ(rig.c->problem(), std::nullopt);
    }
    {
        Rig rig(0, kate);
        rig.c->begin();
        settle();
        rig.c->dispose();
        settle();
        EXPECT_EQ(rig.output.stops, 1);
        EXPECT_EQ(rig.phase(), VoicePhase::speakingQuestion);
        EXPECT_EQ(rig.input.cancels, 0);
    }
}

// The waiting finish keeps the controller alive after the rig drops its pointer. When the 3 s stop
// limit ends that step, the last reference goes.
TEST(SpokenAnswerController, AControllerDroppedWhileAStepWaitsLivesUntilTheStepEnds) {
    Rig rig;
    rig.startListening();
    rig.input.stopEndsRun = false;
    rig.input.stopsHang = true;
    rig.c->finish();
    settle();
    const std::weak_ptr<SpokenAnswerController> weak = rig.c;
    rig.c.reset();
    settle();
    EXPECT_FALSE(weak.expired());
    rig.input.result(u"still heard"_s); // the run's callbacks reach the living controller
    rig.advance(3s);
    EXPECT_TRUE(weak.expired());
    rig.input.end();
    rig.advance(5s);
}

} // namespace
