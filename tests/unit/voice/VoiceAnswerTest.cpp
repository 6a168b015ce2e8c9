/*
 * Unit tests for VoiceAnswer, the state machine for answering a question aloud. It moves through
 * speakingQuestion, thinking, recording, paused, held, finishing and reviewing, and alongside the
 * phase it keeps a thinking countdown, separate recorded and paused clocks, a replay count, and a
 * transcript assembled from speech-recognition runs. Every call takes an explicit timestamp offset
 * from a fixed t0, so the timing checks are deterministic. Start values reach a phase by a short
 * sequence of calls; the transition table then applies one operation and checks the resulting
 * phase, pause cause and held-from phase.
 */
#include "domain/voice/VoiceAnswer.h"

#include <QList>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A fixed instant keeps the expected seconds independent of the wall clock; at(ms) offsets from it
// in milliseconds.
const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

QDateTime at(qint64 ms) {
    return t0.addMSecs(ms);
}

// Phases are compared through their names so a failing EXPECT_STREQ prints readable phases; "?"
// covers a value outside the enum.
const char* name(VoicePhase phase) {
    switch (phase) {
    case VoicePhase::speakingQuestion:
        return "speakingQuestion";
    case VoicePhase::thinking:
        return "thinking";
    case VoicePhase::recording:
        return "recording";
    case VoicePhase::paused:
        return "paused";
    case VoicePhase::held:
        return "held";
    case VoicePhase::finishing:
        return "finishing";
    case VoicePhase::reviewing:
        return "reviewing";
    }
    return "?";
}

// The answer brought to a starting state at t0, with 30 s of thinking time.
using Setup = std::function<void(VoiceAnswer&)>;

// The label is printed with each failure so the starting phase of the case is visible.
struct Start {
    const char* what;
    Setup reach;
};

const Start fresh{"speakingQuestion", [](VoiceAnswer&) {}};
const Start thinking{"thinking", [](VoiceAnswer& a) { a.questionSpoken(t0); }};
const Start recording{"recording", [](VoiceAnswer& a) { a.startRecording(t0); }};
const Start pausedByUser{"paused (user)", [](VoiceAnswer& a) {
                             a.startRecording(t0);
                             a.pause(PauseCause::user, t0);
                         }};
const Start pausedByDialog{"paused (dialog)", [](VoiceAnswer& a) {
                               a.startRecording(t0);
                               a.pause(PauseCause::dialog, t0);
                           }};
// Pausing while the question is spoken or during thinking yields held rather than paused, and the
// earlier phase is kept as heldFrom.
const Start heldInQuestion{"held from speakingQuestion",
                           [](VoiceAnswer& a) { a.pause(PauseCause::dialog, t0); }};
const Start heldInThinking{"held from thinking", [](VoiceAnswer& a) {
                               a.questionSpoken(t0);
                               a.pause(PauseCause::dialog, t0);
                           }};
const Start heldByUser{"held (user) from thinking", [](VoiceAnswer& a) {
                           a.questionSpoken(t0);
                           a.pause(PauseCause::user, t0);
                       }};
// Finishing is reached only through recording followed by beginFinish.
const Start finishing{"finishing", [](VoiceAnswer& a) {
                          a.startRecording(t0);
                          a.beginFinish(t0);
                      }};
// Finish is accepted straight from speakingQuestion, so reviewing needs no recording first.
const Start reviewing{"reviewing", [](VoiceAnswer& a) { a.finish(t0); }};

// Empty optionals in cause and heldFrom mean the answer must report none after the operation.
struct Transition {
    Start start;
    const char* operation;
    std::function<void(VoiceAnswer&)> apply;
    VoicePhase phase;
    std::optional<PauseCause> cause;
    std::optional<VoicePhase> heldFrom;
};

// An operation outside its phases leaves everything unchanged; for example, questionSpoken while
// held stays held from speakingQuestion. A second pause replaces a dialog cause with appHidden,
// but a user cause stays user. Replay while recording pauses with cause user, and while thinking
// or held it returns to speakingQuestion. Finishing and reviewing ignore all of these except
// finish.
TEST(VoiceAnswer, TransitionsApplyOnlyFromTheirPhases) {
    const auto questionSpoken = [](VoiceAnswer& a) { a.questionSpoken(t0); };
    const auto startRecording = [](VoiceAnswer& a) { a.startRecording(t0); };
    const auto pauseNetwork = [](VoiceAnswer& a) { a.pause(PauseCause::network, t0); };
    const auto pauseHidden = [](VoiceAnswer& a) { a.pause(PauseCause::appHidden, t0); };
    const auto resume = [](VoiceAnswer& a) { a.resume(t0); };
    const auto beginFinish = [](VoiceAnswer& a) { a.beginFinish(t0); };
    const auto finish = [](VoiceAnswer& a) { a.finish(t0); };
    const auto replay = [](VoiceAnswer& a) { a.replay(t0); };
    using P = VoicePhase;
    using C = PauseCause;
    const QList<Transition> cases{
        {fresh, "questionSpoken", questionSpoken, P::thinking, {}, {}},
        {thinking, "questionSpoken", questionSpoken, P::thinking, {}, {}},
        {recording, "questionSpoken", questionSpoken, P::recording, {}, {}},
        {heldInQuestion, "questionSpoken", questionSpoken, P::held, C::dialog, P::speakingQuestion},

        {fresh, "startRecording", startRecording, P::recording, {}, {}},
        {thinking, "startRecording", startRecording, P::recording, {}, {}},
        {heldInThinking, "startRecording", startRecording, P::recording, {}, {}},
        {pausedByUser, "startRecording", startRecording, P::recording, {}, {}},
        {finishing, "startRecording", startRecording, P::finishing, {}, {}},
        {reviewing, "startRecording", startRecording, P::reviewing, {}, {}},

        {fresh, "pause", pauseNetwork, P::held, C::network, P::speakingQuestion},
        {thinking, "pause", pauseNetwork, P::held, C::network, P::thinking},
        {recording, "pause", pauseNetwork, P::paused, C::network, {}},
        {pausedByDialog, "pause", pauseHidden, P::paused, C::appHidden, {}},
        {heldInThinking, "pause", pauseHidden, P::held, C::appHidden, P::thinking},
        {pausedByUser, "pause", pauseHidden, P::paused, C::user, {}},
        {heldByUser, "pause", pauseHidden, P::held, C::user, P::thinking},
        {finishing, "pause", pauseNetwork, P::finishing, {}, {}},
        {reviewing, "pause", pauseNetwork, P::reviewing, {}, {}},

        {heldInQuestion, "resume", resume, P::speakingQuestion, {}, {}},
        {heldInThinking, "resume", resume, P::thinking, {}, {}},
        {pausedByUser, "resume", resume, P::recording, {}, {}},
        {recording, "resume", resume, P::recording, {}, {}},
        {thinking, "resume", resume, P::thinking, {}, {}},
        {finishing, "resume", resume, P::finishing, {}, {}},

        {fresh, "beginFinish", beginFinish, P::finishing, {}, {}},
        {thinking, "beginFinish", beginFinish, P::finishing, {}, {}},
        {heldInThinking, "beginFinish", beginFinish, P::finishing, {}, {}},
        {recording, "beginFinish", beginFinish, P::finishing, {}, {}},
        {pausedByUser, "beginFinish", beginFinish, P::finishing, {}, {}},
        {reviewing, "beginFinish", beginFinish, P::reviewing, {}, {}},

        {fresh, "finish", finish, P::reviewing, {}, {}},
        {heldInThinking, "finish", finish, P::reviewing, {}, {}},
        {recording, "finish", finish, P::reviewing, {}, {}},
        {pausedByDialog, "finish", finish, P::reviewing, {}, {}},
        {finishing, "finish", finish, P::reviewing, {}, {}},

        {fresh, "replay", replay, P::speakingQuestion, {}, {}},
        {thinking, "replay", replay, P::speakingQuestion, {}, {}},
        {heldInThinking, "replay", replay, P::speakingQuestion, {}, {}},
        {recording, "replay", replay, P::paused, C::user, {}},
        {pausedByDialog, "replay", replay, P::paused, C::dialog, {}},
        {finishing, "replay", replay, P::finishing, {}, {}},
        {reviewing, "replay", replay, P::reviewing, {}, {}},
    };
    for (const Transition& c : cases) {
        // A new answer per case, with 30 s of thinking and 180 as the second argument, keeps the
        // cases from affecting one another.
        VoiceAnswer answer(30, 180);
        c.start.reach(answer);
        c.apply(answer);
        const std::string where = std::string(c.operation) + " from " + c.start.what;
        EXPECT_STREQ(name(answer.phase()), name(c.phase)) << where;
        EXPECT_EQ(answer.pauseCause(), c.cause) << where;
        EXPECT_EQ(answer.heldFrom(), c.heldFrom) << where;
    }
}

// With zero thinking seconds the recorded clock starts when the question ends, so 5000 ms later
// answerSeconds is 5.
TEST(VoiceAnswer, WithoutThinkingTimeTheQuestionLeadsStraightToRecording) {
    VoiceAnswer answer(0, 120);
    answer.questionSpoken(t0);
    EXPECT_EQ(answer.phase(), VoicePhase::recording);
    EXPECT_TRUE(answer.questionDone());
    EXPECT_EQ(answer.answerSeconds(at(5000)), 5);
}

// Seconds are truncated: 10.6 s recorded reads 10, and 4.4 s paused at 15 s reads 4. The recorded
// stretch goes 10.6 + 0.4 = 11.0 s, and the paused clock stops counting on resume (5.3 s, still 5
// at 60 s). BeginFinish from paused closes the paused stretch at 18 s (5.3 + 1.7 = 7.0), and after
// that neither clock moves.
TEST(VoiceAnswer, RecordingAndPausedTimeAreCountedApartAcrossStretches) {
    VoiceAnswer answer(0, 180);
    answer.startRecording(t0);
    answer.pause(PauseCause::user, at(10'600));      // 10.6 s recorded
    EXPECT_EQ(answer.answerSeconds(at(20'000)), 10); // stands still while paused
    EXPECT_EQ(answer.pausedSeconds(at(15'000)), 4);
    answer.resume(at(15'900)); // 5.3 s paused
    EXPECT_EQ(answer.answerSeconds(at(16'300)), 11);
    EXPECT_EQ(answer.pausedSeconds(at(60'000)), 5);
    answer.pause(PauseCause::dialog, at(16'300)); // 11.0 s recorded
    answer.beginFinish(at(18'000));               // 7.0 s paused in all
    EXPECT_EQ(answer.answerSeconds(at(99'000)), 11);
    EXPECT_EQ(answer.pausedSeconds(at(99'000)), 7);
    answer.finish(at(99'000));
    EXPECT_EQ(answer.answerSeconds(at(99'000)), 11);
    EXPECT_EQ(answer.pausedSeconds(at(99'000)), 7);
}

// The countdown rounds up: 999 ms elapsed leaves 29.001 s, which shows 30, and 29 001 ms leaves
// 0.999 s, which shows 1. It is over at exactly 30 000 ms and stays at 0 afterwards.
TEST(VoiceAnswer, ThinkingCountdownRoundsUpAndIsOverAtZero) {
    struct Case {
        qint64 elapsedMs;
        int remaining;
        bool over;
    };
    const QList<Case> cases{
        {0, 30, false},     {1, 30, false},     {999, 30, false},  {1000, 29, false},
        {29'001, 1, false}, {29'999, 1, false}, {30'000, 0, true}, {45'000, 0, true},
    };
    for (const Case& c : cases) {
        VoiceAnswer answer(30, 180);
        answer.questionSpoken(t0);
        EXPECT_EQ(answer.thinkRemaining(at(c.elapsedMs)), c.remaining) << c.elapsedMs;
        EXPECT_EQ(answer.thinkOver(at(c.elapsedMs)), c.over) << c.elapsedMs;
        EXPECT_EQ(answer.thinkBudget(), 30) << c.elapsedMs;
    }
}

// The hold at 10.2 s stores 19.8 s left; this shows as 20 and becomes the budget, however long the
// hold lasts. After resuming at 600 s the countdown ends at 600 + 19.8 = 619.8 s, the first
// instant at which thinkOver is true.
TEST(VoiceAnswer, AHoldFreezesTheCountdownAndResumeContinuesIt) {
    VoiceAnswer answer(30, 180);
    answer.questionSpoken(t0);
    answer.pause(PauseCause::dialog, at(10'200));
    EXPECT_EQ(answer.thinkLeft(), std::chrono::milliseconds(19'800));
    EXPECT_EQ(answer.thinkRemaining(at(500'000)), 20);
    EXPECT_EQ(answer.thinkBudget(), 20);
    EXPECT_FALSE(answer.thinkOver(at(500'000)));
    answer.resume(at(600'000));
    EXPECT_EQ(answer.thinkRemaining(at(600'000)), 20);
    EXPECT_FALSE(answer.thinkOver(at(619'799)));
    EXPECT_TRUE(answer.thinkOver(at(619'800)));
    // Outside the countdown there is nothing left to show.
    answer.startRecording(at(619'800));
    EXPECT_EQ(answer.thinkRemaining(at(619'800)), 0);
}

// Starting from speakingQuestion there is no running countdown, so 0 is shown. Held keeps the full
// new 60 s frozen. In thinking, the countdown restarts at 20 s, so 5 s later 55 is left. In all
// three cases the budget becomes 60.
TEST(VoiceAnswer, ChangedThinkingTimeAppliesAccordingToThePhase) {
    struct Case {
        Start start;
        int left;      // thinkRemaining 5 s after the change
        bool restarts; // in thinking: the countdown starts again from the new time
    };
    const QList<Case> cases{
        {fresh, 0, false},
        {heldInThinking, 60, false},
        {thinking, 55, true},
    };
    for (const Case& c : cases) {
        VoiceAnswer answer(30, 180);
        c.start.reach(answer);
        answer.setThinkSeconds(60, at(20'000));
        EXPECT_EQ(answer.thinkSeconds(), 60) << c.start.what;
        EXPECT_EQ(answer.thinkBudget(), 60) << c.start.what;
        EXPECT_EQ(answer.thinkRemaining(at(25'000)), c.left) << c.start.what;
    }
    // Read afterwards, the question grants the new time.
    VoiceAnswer answer(30, 180);
    // A change made before the question is read takes effect when the question is spoken, so the
    // countdown starts at 15.
    answer.setThinkSeconds(15, t0);
    answer.questionSpoken(t0);
    EXPECT_EQ(answer.thinkRemaining(t0), 15);
    // In recording only the setting changes.
    VoiceAnswer recorded(30, 180);
    recorded.startRecording(t0);
    recorded.setThinkSeconds(60, t0);
    EXPECT_EQ(recorded.thinkSeconds(), 60);
    EXPECT_EQ(recorded.thinkBudget(), 30);
}

// A replay counts only once the question has been heard in full; the phase it is asked from does
// not decide. Held from the first reading gives 0, while readThenHeld reaches the same held phase
// after one counted replay, so a second replay makes 2. Finishing and reviewing ignore replay.
TEST(VoiceAnswer, ReplaysCountOnceTheQuestionWasHeardThrough) {
    struct Case {
        Start start;
        int replays;
    };
    const Start readThenHeld{"held from speakingQuestion after a reading", [](VoiceAnswer& a) {
                                 a.questionSpoken(t0);
                                 a.replay(t0); // counts: 1
                                 a.pause(PauseCause::dialog, t0);
                             }};
    const QList<Case> cases{
        {fresh, 0},        {heldInQuestion, 0}, {thinking, 1},  {heldInThinking, 1}, {recording, 1},
        {pausedByUser, 1}, {readThenHeld, 2},   {finishing, 0}, {reviewing, 0},
    };
    for (const Case& c : cases) {
        VoiceAnswer answer(30, 180);
        c.start.reach(answer);
        answer.replay(t0);
        EXPECT_EQ(answer.replays(), c.replays) << c.start.what;
    }
}

// The replay sends the answer back to speakingQuestion, so the countdown shows 0. The next
// questionSpoken grants the full 30 s again instead of the 10 s that were left.
TEST(VoiceAnswer, ReplayDuringThinkingReadsAgainAndThenGrantsTheFullTime) {
    VoiceAnswer answer(30, 180);
    answer.questionSpoken(t0);
    answer.replay(at(20'000));
    EXPECT_EQ(answer.thinkRemaining(at(40'000)), 0);
    answer.questionSpoken(at(40'000));
    EXPECT_EQ(answer.thinkRemaining(at(40'000)), 30);
}

// Each run keeps only its latest non-blank trimmed text. A run is committed when it ends with its
// own id or when a new run begins. Results for other ids, or results that arrive after the run
// ended, are dropped. Committed runs are joined by single spaces, and empty runs add no space.
TEST(VoiceAnswer, TranscriptKeepsTheLastNonBlankTextOfEachRun) {
    enum Kind { Begin, End, Result };
    struct Event {
        Kind kind;
        int id;
        const char* text = "";
    };
    struct Case {
        const char* what;
        QList<Event> events;
        const char* transcript;
    };
    const QList<Case> cases{
        {"partials give way to the final text, runs are joined by one blank",
         {{Begin, 1},
          {Result, 1, "I"},
          {Result, 1, "I led"},
          {Result, 1, "I led a team."},
          {End, 1},
          {Begin, 2},
          {Result, 2, "It went well."},
          {End, 2}},
         "I led a team. It went well."},
        {"a blank result keeps what was heard",
         {{Begin, 1}, {Result, 1, "Hello"}, {Result, 1, "   "}, {Result, 1, ""}},
         "Hello"},
        {"the open text of a run in progress shows", {{Begin, 1}, {Result, 1, "So far"}}, "So far"},
        {"results of other runs are ignored",
         {{Begin, 2}, {Result, 1, "late"}, {Result, 3, "early"}, {Result, 2, "mine"}},
         "mine"},
        {"an end for another run commits nothing and keeps listening",
         {{Begin, 2}, {Result, 2, "one"}, {End, 1}, {Result, 2, "one two"}},
         "one two"},
        {"a new run commits the open text of the previous one",
         {{Begin, 1}, {Result, 1, "first"}, {Begin, 2}, {Result, 2, "second"}},
         "first second"},
        {"results after the run ended are ignored",
         {{Begin, 1}, {Result, 1, "kept"}, {End, 1}, {Result, 1, "late"}},
         "kept"},
        {"a run with no text leaves no blank",
         {{Begin, 1}, {End, 1}, {Begin, 2}, {Result, 2, "only"}},
         "only"},
        {"results are trimmed", {{Begin, 1}, {Result, 1, "  padded  "}, {End, 1}}, "padded"},
        {"nothing heard", {}, ""},
    };
    for (const Case& c : cases) {
        // Zero thinking time lets startRecording begin the answer at once; the events are then
        // replayed in order against the answer.
        VoiceAnswer answer(0, 180);
        answer.startRecording(t0);
        for (const Event& e : c.events) {
            if (e.kind == Begin)
                answer.beginRun(e.id);
            else if (e.kind == End)
                answer.endRun(e.id);
            else
                answer.result(e.id, QString::fromUtf8(e.text));
        }
        EXPECT_EQ(answer.transcript(), QString::fromUtf8(c.transcript)) << c.what;
    }
}

// Finish commits the open text of run 1 as a segment and clears the run id. After reviewing
// begins, a new run and its results leave the transcript unchanged.
TEST(VoiceAnswer, FinishCommitsTheOpenTextAndThenTakesNoMoreResults) {
    VoiceAnswer answer(0, 180);
    answer.startRecording(t0);
    answer.beginRun(1);
    answer.result(1, u"last words"_s);
    answer.finish(at(1000));
    EXPECT_EQ(answer.segments(), QStringList{u"last words"_s});
    EXPECT_EQ(answer.runId(), std::nullopt);
    answer.beginRun(2);
    answer.result(2, u"after review"_s);
    EXPECT_EQ(answer.transcript(), u"last words"_s);
}

// With 180 as the second argument, the answer is over target only from 181 000 ms, so 180 whole
// seconds (180 999 ms) still count as on target. The cap is reached at 900 000 ms exactly, one
// millisecond after 899 999 ms reports false. Zero recorded time crosses neither limit.
TEST(VoiceAnswer, CapAndTargetAreCrossedAfterTheirLastWholeSecond) {
    struct Case {
        qint64 recordedMs;
        bool capReached;
        bool overTarget;
    };
    const QList<Case> cases{
        {180'999, false, false}, {181'000, false, true},  {899'999, false, true},
        {900'000, true, true},   {1'000'000, true, true}, {0, false, false},
    };
    for (const Case& c : cases) {
        VoiceAnswer answer(0, 180);
        answer.startRecording(t0);
        EXPECT_EQ(answer.capReached(at(c.recordedMs)), c.capReached) << c.recordedMs;
        EXPECT_EQ(answer.overTarget(at(c.recordedMs)), c.overTarget) << c.recordedMs;
    }
}

// Minutes are not padded and do not roll over into hours, so 3600 s reads "60:00"; seconds always
// have two digits.
TEST(VoiceAnswer, ClockLabelShowsMinutesAndTwoDigitSeconds) {
    const QList<std::pair<int, const char*>> cases{
        {0, "0:00"}, {7, "0:07"}, {59, "0:59"}, {60, "1:00"}, {61, "1:01"}, {750, "12:30"}, {3600, "60:00"},
    };
    for (const auto& [seconds, label] : cases)
        EXPECT_EQ(clockLabel(seconds), QString::fromLatin1(label)) << seconds;
}

} // namespace
