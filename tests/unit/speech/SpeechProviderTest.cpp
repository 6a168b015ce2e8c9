/*
 * Checks that the container builds one speech output over the platform's synthesiser registry and
 * clock. Reading the provider twice yields the same object, text reaches the fake platform's
 * speech, and the overridden manual clock drives the 6 s start time-out.
 */
#include "core/async/Clock.h"
#include "core/speech/SpeechOutput.h"
#include "data/providers/CoreProviders.h"
#include "data/providers/SpeechProviders.h"
#include "tests/support/FakePlatform.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

using test::settle;

QCoro::Task<void> keep(QCoro::Task<bool> task, std::shared_ptr<std::optional<bool>> out) {
    // Writes the result into a shared slot, so the test can see when the utterance has settled.
    const bool spoken = co_await std::move(task);
    out->emplace(spoken);
}

TEST(SpeechOutputProvider, OneOutputForTheRunOverThePlatformSynthesiserAndClock) {
    test::FakePlatform platform;
    ManualClock clock;
    Container container;
    container.overrideWith(platformProvider,
                           std::make_shared<AppPlatform>(AppPlatform{&platform.registry, &clock}));

    const auto output = container.read(speechOutputProvider);
    ASSERT_TRUE(output);
    EXPECT_EQ(container.read(speechOutputProvider).get(), output.get());

    auto said = std::make_shared<std::optional<bool>>();
    keep(output->speak(u"Good morning"_s, TtsVoice{u"Kate"_s, u"en-GB"_s, 0, true, true}, 1.0), said);
    settle();
    EXPECT_EQ(platform.speech.spoken, QStringList{u"Good morning"_s});
    // The container's clock drives the start time-out.
    clock.advance(6s);
    settle();
    EXPECT_EQ(*said, std::optional<bool>(false));
}

} // namespace
