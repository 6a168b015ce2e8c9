/*
 * Checks that the desktop speech recogniser has no engine. It names no engine id. initialise
 * resolves false with "speech recognition not available" as the last error and calls neither
 * callback, and permission reads as refused. listen throws ListenFailedError carrying that same
 * text. stop, cancel and locales complete quietly, with no locales listed.
 */
#include "host/plugins/DesktopSpeechRecogniser.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DesktopSpeechRecogniser, IdentifiesNoEngine) {
    host::DesktopSpeechRecogniser recogniser;
    EXPECT_EQ(recogniser.engineId(), std::nullopt);
    EXPECT_EQ(recogniser.lastError(), std::nullopt);
}

TEST(DesktopSpeechRecogniser, NeverBecomesReady) {
    host::DesktopSpeechRecogniser recogniser;
    QStringList heard;
    const bool ready = test::await(
        recogniser.initialise([&](const QString& e) { heard << e; }, [&](const QString& s) { heard << s; }));
    EXPECT_FALSE(ready);
    EXPECT_EQ(recogniser.lastError(), QStringLiteral("speech recognition not available"));
    EXPECT_TRUE(heard.isEmpty());
    EXPECT_FALSE(test::await(recogniser.hasPermission()));
}

TEST(DesktopSpeechRecogniser, RefusesToListen) {
    host::DesktopSpeechRecogniser recogniser;
    bool called = false;
    try {
        test::await(
            recogniser.listen(platform::ListenOptions{}, [&](const QString&, bool) { called = true; }));
        // Reached only if listen resolves instead of throwing.
        FAIL() << "listen should refuse";
    } catch (const platform::ListenFailedError& error) {
        EXPECT_EQ(error.errorText, QStringLiteral("speech recognition not available"));
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(recogniser.isListening());
}

TEST(DesktopSpeechRecogniser, OtherCallsAreHarmless) {
    host::DesktopSpeechRecogniser recogniser;
    test::await(recogniser.stop());
    test::await(recogniser.cancel());
    EXPECT_TRUE(test::await(recogniser.locales()).isEmpty());
    EXPECT_FALSE(recogniser.isListening());
}

} // namespace
