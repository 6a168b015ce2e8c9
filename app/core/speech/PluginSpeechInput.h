#pragma once

#include "core/async/Clock.h"
#include "core/speech/OneShot.h"
#include "core/speech/SpeechInput.h"

#include <chrono>
#include <functional>
#include <memory>

namespace platform {
class SpeechRecogniser;
}

// SpeechInput over the platform speech recogniser. One listening run at a time; the recogniser's
// quirks (status texts, results that replace each other, runs that never start or never end) stay
// in here. Created once for the whole run of the program.
class PluginSpeechInput final : public SpeechInput {
  public:
    // A run that has not heard "listening" (or any words) this long after the listen call gave up.
    static constexpr std::chrono::milliseconds startGrace{1500};
    // After "notListening", how long the recogniser gets to resume before its last words are asked for.
    static constexpr std::chrono::milliseconds lastWordsDelay{300};
    // A stopped run ends this long after the stop even without a final result.
    static constexpr std::chrono::milliseconds stopTimeout{2500};
    // A final result without a stop ends its run this long after it, unless something ends it first.
    static constexpr std::chrono::milliseconds afterFinal{1500};
    // The recogniser is left alone this long after a stopped or cancelled run.
    static constexpr std::chrono::milliseconds settlePeriod{300};

    PluginSpeechInput(platform::SpeechRecogniser& recogniser, Clock& clock);
    ~PluginSpeechInput() override;
    PluginSpeechInput(const PluginSpeechInput&) = delete;
    PluginSpeechInput& operator=(const PluginSpeechInput&) = delete;

    std::optional<SpeechEngine> engine() const override { return m_engine; }
    QCoro::Task<std::optional<SpeechEngine>> findEngine(std::optional<QString> locale = {}) override;
    QCoro::Task<std::optional<QSet<QString>>> supportedLocales() override;
    QCoro::Task<std::optional<ListenError>> listen(QString locale, OnDone onDone, OnError onError,
                                                   OnResult onResult) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> cancel() override;

    // Locale tags the recogniser refused in this run of the program (normalised).
    const QSet<QString>& badLocales() const { return m_badLocales; }

  private:
    struct Run {
        QString locale;
        OnDone onDone;
        OnError onError;
        OnResult onResult;
        std::shared_ptr<OneShot> done = std::make_shared<OneShot>();
        TimerHandle timer;
        bool began = false;
        bool starting = false;
        bool heardListening = false;
        bool stopRequested = false;
        bool cancelled = false;
        bool hadWords = false;
        bool gotFinal = false;
        bool errorReported = false;
        bool isDone() const { return !done->pending(); }
    };
    using RunPtr = std::shared_ptr<Run>;

    QCoro::Task<std::optional<ListenError>> prepare();
    void handleStatus(const QString& status);
    void handleError(const QString& text);
    void handleResult(const RunPtr& run, const QString& words, bool final);
    void askForLastWords(const RunPtr& run);
    void platformStop(const RunPtr& run);
    // A run has at most one timer: arming replaces the previous one.
    void arm(const RunPtr& run, std::chrono::milliseconds after,
             std::function<void(PluginSpeechInput&, const RunPtr&)> then);
    void end(const RunPtr& run, bool notify);
    void startSettle();
    void requestStop(const RunPtr& run);
    QCoro::Task<void> cancelPlatform();
    bool isCurrent(const RunPtr& run) const { return run && run == m_current && !run->isDone(); }

    platform::SpeechRecogniser& m_recogniser;
    Clock& m_clock;
    // Cleared on destruction: the recogniser outlives this object and keeps our handlers.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    bool m_initialized = false;
    RunPtr m_current;
    std::shared_ptr<OneShot> m_settle;
    TimerHandle m_settleTimer;
    QSet<QString> m_badLocales;
    std::optional<SpeechEngine> m_engine;
};
