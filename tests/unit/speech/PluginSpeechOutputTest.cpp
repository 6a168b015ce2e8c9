/*
 * Drives PluginSpeechOutput through a fake synthesiser and a manual clock, checking how a speak
 * request becomes synthesiser calls and how each utterance settles to true or false. Each Rig owns
 * one clock, one fake and the output under test. Its helpers start a coroutine that writes the
 * outcome into a shared slot, then settle the event loop so the test can read the fake's log. Time
 * moves only through the clock, so the start and speaking time-outs, the quiet period after a stop
 * and voice caching are checked at exact millisecond edges.
 */
#include "core/speech/PluginSpeechOutput.h"
#include "core/async/Clock.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using test::settle;

using Outcome = std::shared_ptr<std::optional<bool>>;

// Waits for the task and writes its result where the test can look at it.
QCoro::Task<void> keep(QCoro::Task<bool> task, Outcome out) {
    // The shared pointer keeps the slot alive after the calling helper returns, because this
    // coroutine may resume much later, when a synthesiser event or a timer settles the task.
    const bool spoken = co_await std::move(task);
    out->emplace(spoken);
}

// Works like keep but for a task with no result: done becomes true only once the awaited stop has
// finished, so a test can tell a stop still waiting from one that returned.
QCoro::Task<void> keepVoid(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// Used by every speak unless a test passes another voice; only its name and locale reach the
// synthesiser, as the voice map in the second test shows.
const TtsVoice kate{u"Kate"_s, u"en-GB"_s, 1, true, true};

struct Rig {
    ManualClock clock;
    test::FakeSpeechSynthesiser synth;
    // The output is held in a unique_ptr so that one test can destroy it while utterances are
    // still waiting.
    std::unique_ptr<PluginSpeechOutput> output = std::make_unique<PluginSpeechOutput>(synth, clock);

    Outcome speak(const QString& text, double rate = 1.0, const TtsVoice& voice = kate) {
        auto out = std::make_shared<std::optional<bool>>();
        // The task is not awaited here. settle runs it until it blocks on an event, a timer or the
        // quiet period, so the slot stays empty until one of those ends it.
        keep(output->speak(text, voice, rate), out);
        settle();
        return out;
    }
    std::shared_ptr<bool> stop() {
        auto done = std::make_shared<bool>(false);
        keepVoid(output->stop(), done);
        settle();
        return done;
    }
    void advance(std::chrono::milliseconds by) {
        // Timers fire inside clock.advance, and settle lets the coroutines they wake run before
        // the test checks anything.
        clock.advance(by);
        settle();
    }
};

TEST(PluginSpeechOutput, LongestAllowsAboutAHundredAndFortyMillisecondsACharacterPlusThreeSeconds) {
    struct Case {
        int characters;
        double rate;
        qint64 ms;
    };
    const QList<Case> cases{
        {100, 1.0, 17000}, {100, 2.0, 10000}, {100, 4.0, 10000}, {100, 0.5, 31000},
        {100, 0.1, 31000}, {0, 1.0, 3000},    {3, 1.3, 3323},    {10, 0.7, 5000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(longest(QString(c.characters, u'a'), c.rate).count(), c.ms)
            << c.characters << " at " << c.rate;
}

// The caller's rate is scaled by 0.5 and 0.9, so 1.0 reaches the synthesiser as 0.45 and 1.2 as
// 0.54. Handlers are installed on the first speak only, and completion is not awaited, so the
// outcome comes from the start and completion events.
TEST(PluginSpeechOutput, SpeaksWithTheVoiceAndAScaledRateAndInstallsHandlersOnce) {
    Rig rig;
    const auto first = rig.speak(u"Tell me about yourself."_s, 1.0);
    ASSERT_EQ(rig.synth.spoken, QStringList{u"Tell me about yourself."_s});
    EXPECT_EQ(rig.synth.voicesSet.value(0),
              (platform::SynthVoiceMap{{u"name"_s, u"Kate"_s}, {u"locale"_s, u"en-GB"_s}}));
    ASSERT_EQ(rig.synth.rates.size(), 1);
    EXPECT_DOUBLE_EQ(rig.synth.rates[0], 0.45);
    EXPECT_EQ(rig.synth.handlerInstalls, 1);
    EXPECT_EQ(rig.synth.awaitsCompletion, std::optional<bool>(false));
    EXPECT_FALSE(first->has_value());
    rig.synth.fireStart();
    rig.synth.fireCompletion();
    settle();
    EXPECT_EQ(*first, std::optional<bool>(true));

    const auto second = rig.speak(u"Why medicine?"_s, 1.2);
    ASSERT_EQ(rig.synth.rates.size(), 2);
    EXPECT_DOUBLE_EQ(rig.synth.rates[1], 1.2 * 0.5 * 0.9);
    EXPECT_EQ(rig.synth.handlerInstalls, 1);
    rig.synth.fireStart();
    rig.synth.fireCompletion();
    settle();
    EXPECT_EQ(*second, std::optional<bool>(true));
}

// Events as the synthesiser may send them, and what the utterance then reports.
TEST(PluginSpeechOutput, SynthesiserEventsSettleTheUtterance) {
    enum Step { Start, Complete, Cancel, Error };
    struct Case {
        const char* what;
        QList<Step> steps;
        std::optional<bool> result;
    };
    // An ending counts only after a start, and only the first ending settles the utterance;
    // nullopt means it is still waiting when the case ends.
    const QList<Case> cases{
        {"start then completion", {Start, Complete}, true},
        {"start then cancel", {Start, Cancel}, false},
        {"start then error", {Start, Error}, false},
        {"completion without a start is ignored", {Complete}, std::nullopt},
        {"cancel without a start is ignored", {Cancel}, std::nullopt},
        {"error without a start is ignored", {Error}, std::nullopt},
        {"only the first ending counts", {Start, Cancel, Complete}, false},
        {"a second start changes nothing", {Start, Start, Complete}, true},
        {"no events yet", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        Rig rig;
        const auto said = rig.speak(u"Hello"_s);
        for (Step step : c.steps) {
            switch (step) {
            case Start:
                rig.synth.fireStart();
                break;
            case Complete:
                rig.synth.fireCompletion();
                break;
            case Cancel:
                rig.synth.fireCancel();
                break;
            case Error:
                rig.synth.fireError(u"audio device lost"_s);
                break;
            }
        }
        settle();
        EXPECT_EQ(*said, c.result) << c.what;
    }
}

// With no start the output waits 6000 ms, then stops the synthesiser once and settles false. At
// 5999 ms it is still waiting.
TEST(PluginSpeechOutput, GivesUpWithFalseWhenTheSynthesiserNeverStarts) {
    Rig rig;
    const auto said = rig.speak(u"Hello"_s);
    rig.advance(5999ms);
    EXPECT_FALSE(said->has_value());
    EXPECT_EQ(rig.synth.stops, 0);
    rig.advance(1ms);
    EXPECT_EQ(*said, std::optional<bool>(false));
    EXPECT_EQ(rig.synth.stops, 1);
    // A start that comes too late belongs to nothing.
    rig.synth.fireStart();
    rig.synth.fireCompletion();
    settle();
    EXPECT_EQ(*said, std::optional<bool>(false));
}

// Once started, the limit is longest() of the text and rate, counted from the start event, which
// is why the full limit follows the 1000 ms spent before the start. Reaching it stops the
// synthesiser but settles true, since speech did begin.
TEST(PluginSpeechOutput, CountsAsSpokenWhenStartedButNeverCompletedWithinTheLongestTime) {
    struct Case {
        int characters;
        double rate;
        std::chrono::milliseconds limit;
    };
    // The start time-out of 6 s no longer applies once started.
    const QList<Case> cases{{100, 1.0, 17000ms}, {100, 2.0, 10000ms}, {0, 1.0, 3000ms}, {100, 0.3, 31000ms}};
    for (const Case& c : cases) {
        Rig rig;
        const auto said = rig.speak(QString(c.characters, u'x'), c.rate);
        rig.advance(1000ms);
        rig.synth.fireStart();
        rig.advance(c.limit - 1ms);
        EXPECT_FALSE(said->has_value()) << c.characters << " at " << c.rate;
        EXPECT_EQ(rig.synth.stops, 0);
        rig.advance(1ms);
        EXPECT_EQ(*said, std::optional<bool>(true)) << c.characters << " at " << c.rate;
        EXPECT_EQ(rig.synth.stops, 1) << "the synthesiser is told to stop";
    }
}

// The limit runs from the first start only: 100 characters at 1.0 allow 17000 ms, and a second
// start at 10000 ms still leaves just 7000 ms.
TEST(PluginSpeechOutput, ALateSecondStartDoesNotExtendTheLongestTime) {
    Rig rig;
    const auto said = rig.speak(QString(100, u'x'));
    rig.synth.fireStart();
    rig.advance(10000ms);
    rig.synth.fireStart();
    rig.advance(6999ms);
    EXPECT_FALSE(said->has_value());
    rig.advance(1ms);
    EXPECT_EQ(*said, std::optional<bool>(true));
}

// speak counts as accepted only when it returns 1; both 0 and 2 fail. A throw from set voice stops
// before speak is called. Each failure settles false at once, leaves no timer and leaves the
// output able to speak again.
TEST(PluginSpeechOutput, RefusedOrFailedCallsFinishWithFalseAtOnce) {
    enum Fault { Refuses, RefusesWithTwo, SpeakThrows, VoiceThrows };
    struct Case {
        const char* what;
        Fault fault;
        bool reachedSpeak;
    };
    const QList<Case> cases{
        {"speak returns 0", Refuses, true},
        {"speak returns 2", RefusesWithTwo, true},
        {"speak throws", SpeakThrows, false},
        {"set voice throws", VoiceThrows, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.synth.speakReturns = c.fault == Refuses ? 0 : c.fault == RefusesWithTwo ? 2 : 1;
        rig.synth.failSpeak = c.fault == SpeakThrows;
        rig.synth.failSetVoice = c.fault == VoiceThrows;
        const auto said = rig.speak(u"Hello"_s);
        EXPECT_EQ(*said, std::optional<bool>(false)) << c.what;
        EXPECT_EQ(rig.synth.spoken.size(), c.reachedSpeak ? 1 : 0) << c.what;
        EXPECT_EQ(rig.clock.pendingTimers(), 0) << c.what << ": no time-out left behind";
        // The output is still usable.
        rig.synth.speakReturns = 1;
        rig.synth.failSpeak = rig.synth.failSetVoice = false;
        const auto next = rig.speak(u"Again"_s);
        rig.synth.fireStart();
        rig.synth.fireCompletion();
        settle();
        EXPECT_EQ(*next, std::optional<bool>(true)) << c.what;
    }
}

// Speaking while an utterance is active settles the old one false and stops the synthesiser once.
// The new text then waits 300 ms from that stop, and the old utterance's cancel event must not
// settle it.
TEST(PluginSpeechOutput, ANewUtteranceStopsTheOldOneAndWaitsForTheQuietPeriod) {
    Rig rig;
    const auto first = rig.speak(u"First question"_s);
    rig.synth.fireStart();
    const auto second = rig.speak(u"Second question"_s);
    EXPECT_EQ(*first, std::optional<bool>(false));
    EXPECT_EQ(rig.synth.stops, 1);
    EXPECT_EQ(rig.synth.spoken, QStringList{u"First question"_s});
    // The cancel event of the stopped utterance must not end the waiting one.
    rig.synth.fireCancel();
    rig.advance(299ms);
    EXPECT_EQ(rig.synth.spoken, QStringList{u"First question"_s});
    EXPECT_FALSE(second->has_value());
    rig.advance(1ms);
    EXPECT_EQ(rig.synth.spoken, (QStringList{u"First question"_s, u"Second question"_s}));
    rig.synth.fireStart();
    rig.synth.fireCompletion();
    settle();
    EXPECT_EQ(*second, std::optional<bool>(true));
}

// Stop settles the active utterance false, and the stop task finishes even when the synthesiser's
// own stop fails. The quiet period counts from the stop: after 100 ms, a further 199 ms still hold
// the next text, and the 300th ms issues it.
TEST(PluginSpeechOutput, StopSilencesTheUtteranceAndHoldsTheNextOne) {
    struct Case {
        const char* what;
        bool started;
        bool stopFails;
    };
    const QList<Case> cases{
        {"stopped while speaking", true, false},
        {"stopped before the start", false, false},
        {"the synthesiser fails to stop", true, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.synth.failStop = c.stopFails;
        const auto said = rig.speak(u"Hello"_s);
        if (c.started)
            rig.synth.fireStart();
        const auto stopped = rig.stop();
        EXPECT_TRUE(*stopped) << c.what;
        EXPECT_EQ(*said, std::optional<bool>(false)) << c.what;
        EXPECT_EQ(rig.synth.stops, 1) << c.what;
        rig.synth.fireCompletion();
        settle();
        EXPECT_EQ(*said, std::optional<bool>(false)) << c.what;

        rig.advance(100ms);
        const auto next = rig.speak(u"Next"_s);
        rig.advance(199ms);
        EXPECT_EQ(rig.synth.spoken.size(), 1) << c.what;
        rig.advance(1ms);
        EXPECT_EQ(rig.synth.spoken.size(), 2) << c.what;
        EXPECT_FALSE(next->has_value()) << c.what;
    }
}

// A second stop restarts the quiet period: 200 ms after the first stop the text still needs a full
// 300 ms, not 100.
TEST(PluginSpeechOutput, AnotherStopRestartsTheQuietPeriod) {
    Rig rig;
    rig.stop();
    rig.advance(200ms);
    rig.stop();
    const auto said = rig.speak(u"Hello"_s);
    rig.advance(299ms);
    EXPECT_TRUE(rig.synth.spoken.isEmpty());
    rig.advance(1ms);
    EXPECT_EQ(rig.synth.spoken, QStringList{u"Hello"_s});
    EXPECT_FALSE(said->has_value());
}

// The give-up at 6000 ms stops the synthesiser, so it opens the same 300 ms quiet period as an
// explicit stop.
TEST(PluginSpeechOutput, AGiveUpAlsoHoldsTheNextUtteranceForTheQuietPeriod) {
    Rig rig;
    const auto first = rig.speak(u"Hello"_s);
    rig.advance(6000ms);
    ASSERT_EQ(*first, std::optional<bool>(false));
    const auto second = rig.speak(u"Again"_s);
    rig.advance(299ms);
    EXPECT_EQ(rig.synth.spoken.size(), 1);
    rig.advance(1ms);
    EXPECT_EQ(rig.synth.spoken.size(), 2);
}

// A text still waiting out the quiet period is settled false by a stop or a newer speak, and it
// never reaches the synthesiser. A newer speak is issued in its place; a stop leaves nothing to
// issue.
TEST(PluginSpeechOutput, AnUtteranceSupersededWhileWaitingIsNeverIssued) {
    struct Case {
        const char* what;
        bool byStop;
    };
    for (const Case& c : QList<Case>{{"by a stop", true}, {"by another utterance", false}}) {
        Rig rig;
        rig.speak(u"First"_s);
        const auto waiting = rig.speak(u"Second"_s);
        const auto third = c.byStop ? Outcome() : rig.speak(u"Third"_s);
        if (c.byStop)
            rig.stop();
        EXPECT_EQ(*waiting, std::optional<bool>(false)) << c.what;
        rig.advance(1000ms);
        EXPECT_FALSE(rig.synth.spoken.contains(u"Second"_s)) << c.what;
        EXPECT_EQ(rig.synth.spoken.contains(u"Third"_s), !c.byStop) << c.what;
    }
}

// Destruction settles a text still in its quiet period false. Handlers the fake still holds then
// fire to no effect, and no time-out issues anything.
TEST(PluginSpeechOutput, DestroyingTheOutputEndsWaitingUtterancesWithFalse) {
    Rig rig;
    rig.speak(u"First"_s);
    const auto waiting = rig.speak(u"Second"_s);
    rig.output.reset();
    settle();
    EXPECT_EQ(*waiting, std::optional<bool>(false));
    // The synthesiser keeps the handlers; they must be harmless now.
    rig.synth.fireStart();
    rig.synth.fireCompletion();
    rig.advance(10s);
    EXPECT_EQ(rig.synth.spoken, QStringList{u"First"_s});
}

// Voice listing.

QList<TtsVoice> listed(PluginSpeechOutput& output) {
    return test::await(output.voices());
}

// quality Premium ranks 2, high ranks 1, the robotic-engine identifier ranks -1, and a missing
// quality ranks 0. Gender Female gives true, MALE gives false, and any other value gives none.
// network_required of 1 makes the last value false, and a missing name or locale reads as the text
// null.
TEST(PluginSpeechOutput, VoicesAreReadFromTheSynthesiserMaps) {
    struct Case {
        const char* what;
        platform::SynthVoiceMap map;
        TtsVoice voice;
    };
    const QList<Case> cases{
        {"a full entry",
         {{u"name"_s, u"Serena"_s},
          {u"locale"_s, u"en_GB"_s},
          {u"network_required"_s, u"0"_s},
          {u"quality"_s, u"Premium"_s},
          {u"identifier"_s, u"com.apple.voice.premium.en-GB.Serena"_s},
          {u"gender"_s, u"Female"_s}},
         TtsVoice{u"Serena"_s, u"en_GB"_s, 2, true, true}},
        {"a network voice, male",
         {{u"name"_s, u"Neural"_s},
          {u"locale"_s, u"en-US"_s},
          {u"network_required"_s, u"1"_s},
          {u"quality"_s, u"high"_s},
          {u"gender"_s, u"MALE"_s}},
         TtsVoice{u"Neural"_s, u"en-US"_s, 1, false, false}},
        {"the robotic engine ranks low",
         {{u"name"_s, u"Reed"_s},
          {u"locale"_s, u"en-GB"_s},
          {u"identifier"_s, u"com.apple.eloquence.en-GB.Reed"_s}},
         TtsVoice{u"Reed"_s, u"en-GB"_s, -1, std::nullopt, true}},
        {"an unknown gender is none",
         {{u"name"_s, u"Alex"_s}, {u"locale"_s, u"en-AU"_s}, {u"gender"_s, u"neutral"_s}},
         TtsVoice{u"Alex"_s, u"en-AU"_s, 0, std::nullopt, true}},
        {"absent texts read as null", {}, TtsVoice{u"null"_s, u"null"_s, 0, std::nullopt, true}},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.synth.installed = {c.map};
        EXPECT_EQ(listed(*rig.output), QList<TtsVoice>{c.voice}) << c.what;
    }
}

// A listing that throws or returns nothing is not kept, so the next call asks the synthesiser
// again. The first non-empty list is kept and returned without asking, even after the synthesiser
// later fails or has nothing installed.
TEST(PluginSpeechOutput, VoicesAreCachedOnlyWhenSomeWereRead) {
    Rig rig;
    rig.synth.failVoices = true;
    EXPECT_TRUE(listed(*rig.output).isEmpty());
    rig.synth.failVoices = false;
    EXPECT_TRUE(listed(*rig.output).isEmpty());
    EXPECT_EQ(rig.synth.listings, 2);

    rig.synth.installed = {{{u"name"_s, u"Kate"_s}, {u"locale"_s, u"en-GB"_s}}};
    const QList<TtsVoice> first = listed(*rig.output);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(rig.synth.listings, 3);

    rig.synth.installed.clear();
    rig.synth.failVoices = true;
    EXPECT_EQ(listed(*rig.output), first);
    EXPECT_EQ(listed(*rig.output), first);
    EXPECT_EQ(rig.synth.listings, 3);
}

} // namespace
