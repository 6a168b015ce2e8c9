/*
 * Tests the Qt speech synthesiser's pure parts: mapping the app's speech rate onto Qt's rate,
 * building the voice map the app reads, and turning engine state changes into the app's start,
 * completion, cancel and error events. The event tests call handleState directly in place of the
 * engine's signals and record the handler calls in order. A Speaking state opens an utterance, and
 * the first Ready afterwards reports completion, or cancel if stop was called meanwhile. An Error
 * reports its text and suppresses the completion that would otherwise follow.
 */
#include "host/plugins/QtSpeechSynthesiser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

// None of these tests creates a speech engine: the synthesiser makes one only to speak,
// list voices or change voice and rate.
namespace {

struct RateCase {
    double appRate;
    double qtRate;
};

class QtRate : public ::testing::TestWithParam<RateCase> {};

TEST_P(QtRate, MapsAroundNormalAndClamps) {
    EXPECT_NEAR(host::QtSpeechSynthesiser::qtRateFor(GetParam().appRate), GetParam().qtRate, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Cases, QtRate,
                         ::testing::Values(RateCase{0.45, 0.0},        // preference 1.0, normal
                                           RateCase{0.7 * 0.45, -0.3}, // slowest preference
                                           RateCase{1.3 * 0.45, 0.3},  // fastest preference
                                           RateCase{0.0, -1.0}, RateCase{-5.0, -1.0}, RateCase{0.9, 1.0},
                                           RateCase{10.0, 1.0}),
                         [](const auto& info) { return "case_" + std::to_string(info.index); });

struct VoiceCase {
    const char* name;
    QLocale locale;
    QVoice::Gender gender;
    QString expectedLocale;
    QString expectedGender;
};

class VoiceMap : public ::testing::TestWithParam<VoiceCase> {};

TEST_P(VoiceMap, ListsTheVoiceWithTheKeysTheAppReads) {
    const VoiceCase& c = GetParam();
    // Takes the voice's parts rather than a QVoice, so no engine is needed to build a voice.
    const platform::SynthVoiceMap map =
        host::QtSpeechSynthesiser::voiceMap(QString::fromLatin1(c.name), c.locale, c.gender);
    EXPECT_EQ(map.value(QStringLiteral("name")), QString::fromLatin1(c.name));
    EXPECT_EQ(map.value(QStringLiteral("locale")), c.expectedLocale);
    EXPECT_EQ(map.value(QStringLiteral("network_required")), QStringLiteral("0"));
    EXPECT_EQ(map.value(QStringLiteral("quality")), QStringLiteral("default"));
    EXPECT_EQ(map.value(QStringLiteral("identifier")), QString::fromLatin1(c.name));
    EXPECT_EQ(map.value(QStringLiteral("gender")), c.expectedGender);
    // Six keys even for an Unknown gender, whose value is then empty. The name doubles as
    // identifier, and the locale is written with a hyphen, e.g. en-GB.
    EXPECT_EQ(map.size(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceMap,
    ::testing::Values(VoiceCase{"slt", QLocale(QLocale::English, QLocale::UnitedStates), QVoice::Female,
                                QStringLiteral("en-US"), QStringLiteral("female")},
                      VoiceCase{"awb", QLocale(QLocale::English, QLocale::UnitedKingdom), QVoice::Male,
                                QStringLiteral("en-GB"), QStringLiteral("male")},
                      VoiceCase{"espeak", QLocale(QLocale::French, QLocale::France), QVoice::Unknown,
                                QStringLiteral("fr-FR"), QString()}),
    [](const auto& info) { return std::string(info.param.name); });

// What the app's four handlers saw, in order.
class SpeechEvents : public ::testing::Test {
  protected:
    // Handlers are given in the order start, completion, cancel and error; each appends its own
    // word to events.
    SpeechEvents() {
        synthesiser.setHandlers({
            [this] { events << QStringLiteral("start"); },
            [this] { events << QStringLiteral("completion"); },
            [this] { events << QStringLiteral("cancel"); },
            [this](const QString& text) { events << QStringLiteral("error:") + text; },
        });
        synthesiser.setAwaitSpeakCompletion(false);
    }

    host::QtSpeechSynthesiser synthesiser;
    QStringList events;
};

TEST_F(SpeechEvents, StartThenCompletion) {
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("completion")}));
}

TEST_F(SpeechEvents, StopWhileSpeakingGivesCancel) {
    synthesiser.handleState(QTextToSpeech::Speaking);
    // stop during speech turns the following Ready into cancel instead of completion.
    test::await(synthesiser.stop());
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("cancel")}));
}

TEST_F(SpeechEvents, StopWhenSilentThenANewUtteranceCompletes) {
    // A stop with nothing speaking leaves no mark, so the next utterance completes normally.
    test::await(synthesiser.stop());
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("completion")}));
}

TEST_F(SpeechEvents, ErrorCarriesTheEnginesText) {
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Error, QStringLiteral("no audio device"));
    // Error already closed the utterance, so this Ready adds no completion.
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("error:no audio device")}));
}

TEST_F(SpeechEvents, ErrorWithoutTextStillSaysSomething) {
    synthesiser.handleState(QTextToSpeech::Error);
    ASSERT_EQ(events.size(), 1);
    EXPECT_TRUE(events[0].startsWith(QStringLiteral("error:")));
    // An error with empty text still gets a non-empty description, even with no utterance started.
    EXPECT_GT(events[0].size(), QStringLiteral("error:").size());
}

// The first Ready has no utterance open, the second Speaking repeats the first, Paused reports
// nothing, and the last Ready repeats the one before it, so only one start and one completion
// result.
TEST_F(SpeechEvents, RepeatedAndIdleStatesAreQuiet) {
    synthesiser.handleState(QTextToSpeech::Ready);
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Paused);
    synthesiser.handleState(QTextToSpeech::Ready);
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("completion")}));
}

TEST_F(SpeechEvents, TwoUtterancesInTurn) {
    for (int i = 0; i < 2; ++i) {
        synthesiser.handleState(QTextToSpeech::Speaking);
        synthesiser.handleState(QTextToSpeech::Ready);
    }
    // Each Ready closes its utterance, so the second Speaking starts afresh with its own start
    // event.
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("completion"),
                                   QStringLiteral("start"), QStringLiteral("completion")}));
}

// The error and Ready here have no handlers to reach, and they must also leave no open utterance
// or pending state behind.
TEST(SpeechWithoutHandlers, StatesBeforeTheHandlersLeaveNoTrace) {
    host::QtSpeechSynthesiser synthesiser;
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Error, QStringLiteral("x"));
    synthesiser.handleState(QTextToSpeech::Ready);
    // Handlers set afterwards see the next utterance from its start, and nothing of the earlier one.
    QStringList events;
    synthesiser.setHandlers({
        [&] { events << QStringLiteral("start"); },
        [&] { events << QStringLiteral("completion"); },
        [&] { events << QStringLiteral("cancel"); },
        [&](const QString& text) { events << QStringLiteral("error:") + text; },
    });
    synthesiser.handleState(QTextToSpeech::Speaking);
    synthesiser.handleState(QTextToSpeech::Ready);
    EXPECT_EQ(events, (QStringList{QStringLiteral("start"), QStringLiteral("completion")}));
}

} // namespace
