#pragma once

#include "core/async/Clock.h"
#include "core/speech/OneShot.h"
#include "core/speech/SpeechOutput.h"

#include <chrono>
#include <memory>

namespace platform {
class SpeechSynthesiser;
}

// How long an utterance may run once started before it counts as spoken: about 140 ms a character
// at the given rate (clamped to 0.5..2.0), plus 3 seconds. Synthesisers sometimes never report
// completion; the candidate must not be left waiting for it.
std::chrono::milliseconds longest(const QString& text, double rate);

// SpeechOutput over the platform speech synthesiser. One utterance at a time; every utterance
// reports, within a time limit, whether it was spoken. Lives for the whole run.
class PluginSpeechOutput final : public SpeechOutput {
  public:
    // Waited for the synthesiser to report a start before giving up.
    static constexpr std::chrono::milliseconds startTimeout{6000};
    // After a stop, the synthesiser is left alone this long before the next utterance.
    static constexpr std::chrono::milliseconds quietPeriod{300};

    PluginSpeechOutput(platform::SpeechSynthesiser& synthesiser, Clock& clock);
    ~PluginSpeechOutput() override;
    PluginSpeechOutput(const PluginSpeechOutput&) = delete;
    PluginSpeechOutput& operator=(const PluginSpeechOutput&) = delete;

    QCoro::Task<bool> speak(QString text, TtsVoice voice, double rate) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<QList<TtsVoice>> voices() override;

  private:
    struct Speech {
        QString text;
        double rate = 1.0;
        std::shared_ptr<OneShot> result = std::make_shared<OneShot>();
        bool issued = false;
        bool started = false;
        TimerHandle timer;
    };
    using SpeechPtr = std::shared_ptr<Speech>;

    void setup();
    void arm(const SpeechPtr& speech, std::chrono::milliseconds after, bool ok);
    void finish(const SpeechPtr& speech, bool ok);
    void giveUp(const SpeechPtr& speech, bool ok);
    void started();
    void ended(bool ok);
    QCoro::Task<void> stopEngine();
    void startQuiet();

    platform::SpeechSynthesiser& m_synth;
    Clock& m_clock;
    // Cleared on destruction: the synthesiser outlives this object and keeps our handlers, and
    // waiting coroutines resume from the event loop after we may have gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_handlersInstalled = false;
    QList<TtsVoice> m_voiceCache;
    SpeechPtr m_current;
    std::shared_ptr<OneShot> m_quiet;
    TimerHandle m_quietTimer;
};
