/*
 * Tests for PluginSpeechInput, which runs speech recognition through a platform recogniser, here
 * test::FakeSpeechRecogniser, and uses a ManualClock so its delays can be stepped exactly. Rig
 * owns the fake, the clock and the input under test. Its calls start the listen, stop, cancel and
 * supportedLocales coroutines and end with settle() before the test checks anything. Each run's
 * done, error and result callbacks write into a shared Reports, in the order they fire. The tests
 * cover how recogniser error texts are classified, how a run starts or is refused, which delays
 * end a run, and that nothing is reported once a run has been cancelled, finished or its input
 * destroyed.
 */
#include "core/speech/PluginSpeechInput.h"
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

// What one listening run reported, in order.
struct Reports {
    // Outer empty means listen has not completed yet; inner empty means it completed and the run
    // started.
    std::optional<std::optional<ListenError>> started; // set once listen completed
    QStringList results;                               // "words" or "words (final)"
    QList<ListenError> errors;
    int done = 0;
    // The callback order kept here lets tests check, for example, that done comes after an error.
    QStringList order; // "result", "error", "done"
};

// The Reports is held by a shared_ptr, so both this coroutine and the callbacks can still write to
// it after Rig::listen has returned.
QCoro::Task<void> keepListen(QCoro::Task<std::optional<ListenError>> task, std::shared_ptr<Reports> out) {
    const std::optional<ListenError> result = co_await std::move(task);
    out->started = result;
}

// The flag turns true only when the stop or cancel task finishes, which lets a test see whether it
// is still waiting.
QCoro::Task<void> keepVoid(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// The clock and the recogniser are declared before input, so they are built before it and
// destroyed after it, because input is built from both.
struct Rig {
    ManualClock clock;
    test::FakeSpeechRecogniser recogniser;
    std::unique_ptr<PluginSpeechInput> input;

    // Passing std::nullopt makes the fake report no engine at all.
    explicit Rig(std::optional<QString> engine = u"web_chrome"_s) {
        recogniser.engine = std::move(engine);
        input = std::make_unique<PluginSpeechInput>(recogniser, clock);
    }
    std::shared_ptr<Reports> listen(const QString& locale = u"en-GB"_s) {
        auto out = std::make_shared<Reports>();
        keepListen(input->listen(
                       locale,
                       [out] {
                           ++out->done;
                           out->order << u"done"_s;
                       },
                       [out](ListenError e) {
                           out->errors << e;
                           out->order << u"error"_s;
                       },
                       [out](const QString& words, bool final) {
                           // Final results are tagged " (final)" so that one list shows which
                           // words were final.
                           out->results << (final ? words + u" (final)"_s : words);
                           out->order << u"result"_s;
                       }),
                   out);
        settle();
        return out;
    }
    std::shared_ptr<bool> stop() {
        auto done = std::make_shared<bool>(false);
        keepVoid(input->stop(), done);
        settle();
        return done;
    }
    std::shared_ptr<bool> cancel() {
        auto done = std::make_shared<bool>(false);
        keepVoid(input->cancel(), done);
        settle();
        return done;
    }
    void advance(std::chrono::milliseconds by) {
        clock.advance(by);
        settle();
    }
    std::optional<QSet<QString>> locales() {
        std::optional<QSet<QString>> out;
        bool finished = false;
        // The coroutine writes through references to locals of this function;
        // EXPECT_TRUE(finished) checks that it finished during settle(), before those locals go.
        [](PluginSpeechInput& in, std::optional<QSet<QString>>& o, bool& f) -> QCoro::Task<void> {
            o = co_await in.supportedLocales();
            f = true;
        }(*input, out, finished);
        settle();
        EXPECT_TRUE(finished);
        return out;
    }
};

// What listen completed with: started (none) or the error it failed with.
std::optional<std::optional<ListenError>> startedWith(std::optional<ListenError> error) {
    // std::in_place wraps even an empty inner value, so startedWith(std::nullopt) means "completed
    // without error", unlike an empty outer value.
    return std::optional<std::optional<ListenError>>(std::in_place, error);
}
const auto startedOk = startedWith(std::nullopt);

} // namespace

TEST(ClassifySpeechError, MapsRecogniserTextsToKinds) {
    struct Case {
        QString text;
        std::optional<ListenError> kind;
    };
    // Text is trimmed and compared without regard to case. Some texts must match as a whole:
    // "network" is network, but "network unreachable" is other. Others may sit inside longer text,
    // such as "permission". A result of std::nullopt marks a normal end rather than an error, and
    // blank text is other.
    const QList<Case> cases{
        {u"no-speech"_s, std::nullopt},
        {u"  NO-SPEECH \n"_s, std::nullopt},
        {u"error_speech_recognizer_already_active"_s, std::nullopt},
        {u"error_busy"_s, std::nullopt},
        {u"not-allowed"_s, ListenError::denied},
        {u"error_speech_recognizer_disabled"_s, ListenError::denied},
        {u"Microphone PERMISSION refused by user"_s, ListenError::denied},
        {u"network"_s, ListenError::network},
        {u"error_server_disconnected"_s, ListenError::network},
        {u"network unreachable"_s, ListenError::other},
        {u"language-not-supported"_s, ListenError::language},
        {u"Failed to create speech recognizer for en_XX"_s, ListenError::language},
        {u"on device recognition is not supported"_s, ListenError::language},
        {u"audio-capture"_s, ListenError::microphone},
        {u"Not enough available inputs"_s, ListenError::microphone},
        {u""_s, ListenError::other},
        {u"   "_s, ListenError::other},
        {u"something odd"_s, ListenError::other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classifySpeechError(c.text), c.kind) << c.text.toStdString();
}

// With no engine, listen completes at once with other; no initialisation or listen call is made,
// and no locales are offered.
TEST(PluginSpeechInput, WithoutAnEngineListeningFailsAtOnceAndNothingIsOffered) {
    Rig rig(std::nullopt);
    EXPECT_FALSE(rig.input->engine().has_value());
    const auto run = rig.listen();
    EXPECT_EQ(run->started, startedWith(ListenError::other));
    EXPECT_EQ(rig.recogniser.initialisations, 0);
    EXPECT_TRUE(rig.recogniser.listens.isEmpty());
    EXPECT_FALSE(rig.locales().has_value());
}

TEST(PluginSpeechInput, EngineComesFromTheBindingAndShapesTheListenOptions) {
    for (const QString& id : {u"web_chrome"_s, u"ios_on_device"_s}) {
        Rig rig(id);
        ASSERT_TRUE(rig.input->engine().has_value());
        EXPECT_EQ(rig.input->engine()->id, id);
        // Finding the engine again hands out a copy and keeps it.
        std::optional<SpeechEngine> found;
        // findEngine yields a value equal to the stored engine, and the stored engine keeps its id
        // afterwards.
        [](PluginSpeechInput& in, std::optional<SpeechEngine>& out) -> QCoro::Task<void> {
            out = co_await in.findEngine();
        }(*rig.input, found);
        settle();
        EXPECT_EQ(found, rig.input->engine());
        EXPECT_EQ(rig.input->engine()->id, id);
        const auto run = rig.listen(u"en-IE"_s);
        ASSERT_EQ(run->started, startedOk);
        ASSERT_EQ(rig.recogniser.listens.size(), 1);
        const platform::ListenOptions& o = rig.recogniser.listens[0];
        // The locale tag is passed to the recogniser with an underscore, and on-device recognition
        // is asked for only by the ios_on_device engine.
        EXPECT_EQ(o.localeId, u"en_IE"_s);
        EXPECT_EQ(o.onDevice, id == u"ios_on_device"_s);
        EXPECT_TRUE(o.partialResults);
        EXPECT_EQ(o.listenMode, u"dictation"_s);
        EXPECT_EQ(o.sampleRate, 0);
        EXPECT_TRUE(o.autoPunctuation);
        EXPECT_FALSE(o.hapticFeedback);
        EXPECT_FALSE(o.cancelOnError);
        EXPECT_FALSE(o.listenForSeconds.has_value());
        EXPECT_FALSE(o.pauseForSeconds.has_value());
    }
}

// Initialising the recogniser and asking for permission, before any run may start.
TEST(PluginSpeechInput, PreparingTheRecogniserDecidesWhetherARunStarts) {
    struct Case {
        const char* what;
        bool initialises;
        bool initialiseThrows;
        std::optional<QString> lastError;
        bool permission;
        std::optional<ListenError> result;
    };
    // A failed initialisation is denied when its last error mentions permission, or when it gives
    // no reason and permission is refused; any other failure, including a throw, is other. In
    // every failing case listen is never called and done never fires.
    const QList<Case> cases{
        {"ready and allowed", true, false, std::nullopt, true, std::nullopt},
        {"ready but not allowed", true, false, std::nullopt, false, ListenError::denied},
        {"refused at initialisation", false, false, u"error_permission"_s, true, ListenError::denied},
        {"broken, though allowed", false, false, u"audio-capture"_s, true, ListenError::other},
        {"broken without a reason, allowed", false, false, std::nullopt, true, ListenError::other},
        {"broken without a reason, not allowed", false, false, std::nullopt, false, ListenError::denied},
        {"initialisation throws, allowed", true, true, std::nullopt, true, ListenError::other},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.recogniser.initialiseReturns = c.initialises;
        rig.recogniser.failInitialise = c.initialiseThrows;
        rig.recogniser.lastErrorText = c.lastError;
        rig.recogniser.permission = c.permission;
        const auto run = rig.listen();
        EXPECT_EQ(run->started, startedWith(c.result)) << c.what;
        EXPECT_EQ(rig.recogniser.listens.size(), c.result ? 0 : 1) << c.what;
        EXPECT_EQ(run->done, 0) << c.what;
    }
}

// After one successful initialisation, a later run (after the settle period) does not initialise
// again.
TEST(PluginSpeechInput, InitialisesOnceAfterSuccess) {
    Rig rig;
    rig.listen();
    rig.cancel();
    rig.advance(PluginSpeechInput::settlePeriod);
    rig.listen();
    EXPECT_EQ(rig.recogniser.initialisations, 1);
    EXPECT_EQ(rig.recogniser.listens.size(), 2);
}

TEST(PluginSpeechInput, ARefusedLocaleIsRememberedAndNoLongerOffered) {
    Rig rig;
    // The first query offers 16 locales; en-AE is not among them.
    EXPECT_EQ(rig.locales()->size(), 16);
    EXPECT_FALSE(rig.locales()->contains(u"en-AE"_s));
    rig.recogniser.listenFailure = u"error_language_not_supported"_s;
    const auto run = rig.listen(u"EN_gb"_s);
    EXPECT_EQ(run->started, startedWith(ListenError::language));
    // A refused locale also cancels the recogniser, once.
    EXPECT_EQ(rig.recogniser.cancels, 1);
    // The refused "EN_gb" is remembered as "en-gb", lower-case with a hyphen.
    EXPECT_TRUE(rig.input->badLocales().contains(u"en-gb"_s));
    const auto offered = rig.locales();
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->size(), 15);
    EXPECT_FALSE(offered->contains(u"en-GB"_s));

    // Other refusals are classified but remember nothing.
    for (const auto& [text, kind] :
         QList<std::pair<QString, ListenError>>{{u"not-allowed"_s, ListenError::denied},
                                                {u""_s, ListenError::other},
                                                {u"no-speech"_s, ListenError::other}}) {
        rig.recogniser.listenFailure = text;
        const auto again = rig.listen(u"en-US"_s);
        EXPECT_EQ(again->started, startedWith(kind)) << text.toStdString();
    }
    rig.recogniser.listenFailure.reset();
    rig.recogniser.listenThrowsOther = true;
    EXPECT_EQ(rig.listen(u"en-US"_s)->started, startedWith(ListenError::other));
    EXPECT_EQ(rig.input->badLocales().size(), 1);
}

TEST(PluginSpeechInput, EveryLocaleRefusedLeavesNothingToOffer) {
    Rig rig;
    rig.recogniser.listenFailure = u"language-not-supported"_s;
    // Each offered tag is tried and refused in turn, after which the query returns no set rather
    // than an empty one.
    const QSet<QString> offered = rig.locales().value();
    for (const QString& tag : offered)
        rig.listen(tag);
    EXPECT_FALSE(rig.locales().has_value());
}

TEST(PluginSpeechInput, ARunThatNeverStartsListeningEndsAfterTheGracePeriod) {
    Rig rig;
    const auto run = rig.listen();
    // With no "listening" status, done fires exactly at startGrace: not 1 ms before, but at it.
    rig.advance(PluginSpeechInput::startGrace - 1ms);
    EXPECT_EQ(run->done, 0);
    rig.advance(1ms);
    EXPECT_EQ(run->done, 1);

    // Hearing "listening" in time keeps it going.
    Rig heard;
    const auto second = heard.listen();
    // Once "listening" has been heard, 5 s pass without the run ending.
    heard.recogniser.status(u"listening"_s);
    heard.advance(5s);
    EXPECT_EQ(second->done, 0);
}

TEST(PluginSpeechInput, AFinalResultWithoutAStopEndsTheRunShortlyAfter) {
    Rig rig;
    const auto run = rig.listen();
    rig.recogniser.status(u"listening"_s);
    rig.recogniser.result(u"I"_s, false);
    rig.recogniser.result(u"I led"_s, false);
    rig.recogniser.result(u"I led the audit"_s, true);
    // A final result with no stop ends the run exactly afterFinal later.
    rig.advance(PluginSpeechInput::afterFinal - 1ms);
    EXPECT_EQ(run->done, 0);
    rig.advance(1ms);
    EXPECT_EQ(run->done, 1);
    EXPECT_EQ(run->results, (QStringList{u"I"_s, u"I led"_s, u"I led the audit (final)"_s}));
    // Late results of a finished run are dropped.
    rig.recogniser.result(u"late"_s, true);
    EXPECT_EQ(run->results.size(), 3);
}

TEST(PluginSpeechInput, NotListeningWithWordsAsksForTheLastWords) {
    // The last words arrive: the run ends on them.
    {
        Rig rig;
        const auto run = rig.listen();
        rig.recogniser.status(u"listening"_s);
        rig.recogniser.result(u"First, safety"_s, false);
        // The fake is told not to report "done" by itself when stopped, so the run's end comes
        // only from what the test sends.
        rig.recogniser.reportDoneOnStop = false;
        rig.recogniser.status(u"notListening"_s);
        // Losing "listening" while words are held waits lastWordsDelay and then asks the
        // recogniser to stop, once.
        rig.advance(PluginSpeechInput::lastWordsDelay - 1ms);
        EXPECT_EQ(rig.recogniser.stops, 0);
        rig.advance(1ms);
        EXPECT_EQ(rig.recogniser.stops, 1);
        EXPECT_EQ(run->done, 0);
        // "done" with words and no final result yet is not the end: the final result is.
        rig.recogniser.status(u"done"_s);
        EXPECT_EQ(run->done, 0);
        rig.recogniser.result(u"First, safety."_s, true);
        EXPECT_EQ(run->done, 1);
        EXPECT_EQ(run->results.last(), u"First, safety. (final)"_s);
    }
    // No final result: the stop's time limit ends it.
    {
        Rig rig;
        rig.recogniser.reportDoneOnStop = false;
        const auto run = rig.listen();
        rig.recogniser.status(u"listening"_s);
        rig.recogniser.result(u"First, safety"_s, false);
        rig.recogniser.status(u"notListening"_s);
        // The stop is issued at lastWordsDelay, and the run then ends stopTimeout later if no
        // final result comes.
        rig.advance(PluginSpeechInput::lastWordsDelay);
        rig.advance(PluginSpeechInput::stopTimeout - 1ms);
        EXPECT_EQ(run->done, 0);
        rig.advance(1ms);
        EXPECT_EQ(run->done, 1);
    }
    // Without words there is nothing to wait for.
    {
        Rig rig;
        const auto run = rig.listen();
        rig.recogniser.status(u"listening"_s);
        rig.recogniser.status(u"notListening"_s);
        rig.advance(PluginSpeechInput::lastWordsDelay);
        // With no words held, the run ends at lastWordsDelay without any stop.
        EXPECT_EQ(run->done, 1);
        EXPECT_EQ(rig.recogniser.stops, 0);
    }
}

TEST(PluginSpeechInput, AnErrorIsReportedOnceAndFollowedByDone) {
    Rig rig;
    const auto run = rig.listen(u"en-AU"_s);
    rig.recogniser.status(u"listening"_s);
    // "no-speech" is neither reported nor ends the run.
    rig.recogniser.error(u"no-speech"_s); // a normal end, not an error
    EXPECT_TRUE(run->errors.isEmpty());
    EXPECT_EQ(run->done, 0);
    rig.recogniser.error(u"language-not-supported"_s);
    rig.recogniser.error(u"network"_s);
    // Only the first real error is reported; "network" after it is dropped. The language error
    // also records en-AU as a bad locale.
    EXPECT_EQ(run->errors, QList<ListenError>{ListenError::language});
    EXPECT_EQ(run->order, (QStringList{u"error"_s, u"done"_s}));
    EXPECT_TRUE(rig.input->badLocales().contains(u"en-au"_s));
}

TEST(PluginSpeechInput, CancelEndsTheRunSilentlyAndStopWaitsForItsEnd) {
    Rig rig;
    const auto run = rig.listen();
    rig.recogniser.status(u"listening"_s);
    const auto cancelled = rig.cancel();
    // Cancel finishes at once; it does not wait for the recogniser.
    EXPECT_TRUE(*cancelled);
    EXPECT_EQ(rig.recogniser.cancels, 1);
    rig.recogniser.result(u"ignored"_s, true);
    rig.recogniser.error(u"network"_s);
    rig.advance(5s);
    // A cancelled run reports nothing at all, not even done, whatever the recogniser sends
    // afterwards.
    EXPECT_TRUE(run->order.isEmpty());

    rig.recogniser.reportDoneOnStop = false;
    const auto next = rig.listen();
    rig.recogniser.status(u"listening"_s);
    rig.recogniser.result(u"My strengths"_s, false);
    const auto stopped = rig.stop();
    EXPECT_EQ(rig.recogniser.stops, 1);
    // Stop waits until the run ends: here until the final result arrives, since the fake does not
    // report "done" by itself.
    EXPECT_FALSE(*stopped);
    rig.recogniser.error(u"network"_s); // errors after a stop request are not reported
    rig.recogniser.result(u"My strengths are"_s, true);
    settle();
    EXPECT_TRUE(*stopped);
    // The error sent after the stop is absent; the two results and then done are all that is
    // reported.
    EXPECT_EQ(next->order, (QStringList{u"result"_s, u"result"_s, u"done"_s}));
}

TEST(PluginSpeechInput, ANewRunWaitsForTheSettlePeriodAfterAStoppedOne) {
    Rig rig;
    rig.listen();
    rig.recogniser.status(u"listening"_s);
    // The fake reports "done" as soon as it is stopped, so the first run has ended here.
    rig.stop(); // the fake reports "done" at once
    const auto next = rig.listen();
    EXPECT_EQ(rig.recogniser.listens.size(), 1);
    // The next run's listen call waits, so started has no value until settlePeriod has passed
    // since the stop.
    EXPECT_FALSE(next->started.has_value());
    rig.advance(PluginSpeechInput::settlePeriod - 1ms);
    EXPECT_EQ(rig.recogniser.listens.size(), 1);
    rig.advance(1ms);
    EXPECT_EQ(rig.recogniser.listens.size(), 2);
    EXPECT_EQ(next->started, startedOk);
}

TEST(PluginSpeechInput, ListeningAgainStopsTheRunInProgressFirst) {
    Rig rig;
    const auto first = rig.listen();
    rig.recogniser.status(u"listening"_s);
    const auto second = rig.listen();
    // Starting a second run stops the first, which reports done; the second then starts after the
    // settle period.
    EXPECT_EQ(rig.recogniser.stops, 1);
    EXPECT_EQ(first->done, 1);
    rig.advance(PluginSpeechInput::settlePeriod);
    EXPECT_EQ(rig.recogniser.listens.size(), 2);
    EXPECT_EQ(second->started, startedOk);
}

TEST(PluginSpeechInput, StopAndCancelWhileTheRecogniserIsStillStarting) {
    // A stop while starting is carried out once the listen call returns.
    {
        Rig rig;
        // holdListen keeps the fake's listen call pending until releaseListen, so stop and cancel
        // arrive while the run is still starting.
        rig.recogniser.holdListen = true;
        rig.recogniser.reportDoneOnStop = false;
        const auto run = rig.listen();
        ASSERT_TRUE(rig.recogniser.listenHeld());
        const auto stopped = rig.stop();
        // The stop is held back until the listen call returns, and the run then ends stopTimeout
        // after it.
        EXPECT_EQ(rig.recogniser.stops, 0);
        rig.recogniser.releaseListen();
        settle();
        EXPECT_EQ(rig.recogniser.stops, 1);
        EXPECT_EQ(run->started, startedOk);
        rig.advance(PluginSpeechInput::stopTimeout);
        EXPECT_TRUE(*stopped);
        EXPECT_EQ(run->done, 1);
    }
    // A cancel while starting cancels the recogniser once it has started, and reports nothing.
    {
        Rig rig;
        rig.recogniser.holdListen = true;
        const auto run = rig.listen();
        rig.cancel();
        // The cancel likewise waits for the start, then cancels the recogniser once and reports
        // nothing.
        EXPECT_EQ(rig.recogniser.cancels, 0);
        rig.recogniser.releaseListen();
        settle();
        EXPECT_EQ(rig.recogniser.cancels, 1);
        rig.advance(5s);
        EXPECT_TRUE(run->order.isEmpty());
    }
}

TEST(PluginSpeechInput, DestroyedWhileWaitingReportsNothingMore) {
    Rig rig;
    const auto run = rig.listen();
    rig.recogniser.status(u"listening"_s);
    // Destroying the input mid-run means later results and statuses reach no callback.
    rig.input.reset();
    rig.recogniser.result(u"after"_s, true);
    rig.recogniser.status(u"done"_s);
    rig.advance(5s);
    EXPECT_TRUE(run->order.isEmpty());
}
