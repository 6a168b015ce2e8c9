#pragma once

#include "core/speech/OneShot.h"
#include "core/speech/SpeechInput.h"
#include "core/speech/SpeechOutput.h"

#include <QList>
#include <QStringList>
#include <memory>
#include <optional>
#include <stdexcept>

namespace test {

// A speech input the test plays the recogniser for: it records every listen and keeps its
// callbacks, so the test delivers results, ends runs and raises errors when it likes.
class FakeSpeechInput final : public SpeechInput {
  public:
    struct Run {
        QString locale;
        OnDone onDone;
        OnError onError;
        OnResult onResult;
        bool ended = false; // by onDone, a cancel, or a failed listen
    };

    std::optional<SpeechEngine> engineValue;
    std::optional<QSet<QString>> locales;
    // Listens complete with this error (the run does not start) while it is set.
    std::optional<ListenError> listenFails;
    bool listenThrows = false;
    // stop() ends the current run through its onDone, as a recogniser reports the end of a stopped
    // run. Off: the run, and with it the stop, ends only when the test says so.
    bool stopEndsRun = true;
    // stop() does not complete before releaseStops() (a recogniser that never confirms a stop).
    bool stopsHang = false;
    int stops = 0;
    int cancels = 0;
    QList<Run> runs;

    std::optional<SpeechEngine> engine() const override { return engineValue; }
    QCoro::Task<std::optional<SpeechEngine>> findEngine(std::optional<QString>) override {
        co_return engineValue;
    }
    QCoro::Task<std::optional<QSet<QString>>> supportedLocales() override { co_return locales; }

    QCoro::Task<std::optional<ListenError>> listen(QString locale, OnDone onDone, OnError onError,
                                                   OnResult onResult) override {
        Run run;
        run.locale = locale;
        run.onDone = std::move(onDone);
        run.onError = std::move(onError);
        run.onResult = std::move(onResult);
        run.ended = listenFails.has_value() || listenThrows;
        runs << run;
        if (listenThrows)
            throw std::runtime_error("listen failed");
        co_return listenFails;
    }

    // Completes once the run has ended, as a recogniser does.
    QCoro::Task<void> stop() override {
        ++stops;
        if (stopEndsRun && listening())
            end();
        while (stopsHang || listening()) {
            const std::shared_ptr<OneShot> gate = m_stopGate;
            co_await gate->wait();
        }
    }

    QCoro::Task<void> cancel() override {
        ++cancels;
        if (!runs.isEmpty())
            runs.last().ended = true;
        wakeStops();
        co_return;
    }

    // --- the recogniser's side, for the latest run unless another is named ---
    bool listening() const { return !runs.isEmpty() && !runs.last().ended; }
    QString lastLocale() const { return runs.isEmpty() ? QString() : runs.last().locale; }
    void result(const QString& words, bool final = false) { result(runs.size() - 1, words, final); }
    void result(qsizetype run, const QString& words, bool final) { runs[run].onResult(words, final); }
    void end() { end(runs.size() - 1); }
    void end(qsizetype run) {
        runs[run].ended = true;
        runs[run].onDone();
        wakeStops();
    }
    void error(ListenError kind) { error(runs.size() - 1, kind); }
    void error(qsizetype run, ListenError kind) { runs[run].onError(kind); }
    void releaseStops() {
        stopsHang = false;
        wakeStops();
    }

  private:
    void wakeStops() {
        const std::shared_ptr<OneShot> gate = m_stopGate;
        m_stopGate = std::make_shared<OneShot>();
        gate->complete(true);
    }

    std::shared_ptr<OneShot> m_stopGate = std::make_shared<OneShot>();
};

// A speech output whose utterances end when the test says so (or at once, when configured).
class FakeSpeechOutput final : public SpeechOutput {
  public:
    QStringList spoken;
    QList<double> rates;
    QList<TtsVoice> voicesUsed;
    // Each speak completes at once with this result; none: it waits for finishSpeaking().
    std::optional<bool> speakResult;
    QList<TtsVoice> installed;
    int stops = 0;

    QCoro::Task<bool> speak(QString text, TtsVoice voice, double rate) override {
        spoken << text;
        rates << rate;
        voicesUsed << voice;
        if (m_pending)
            m_pending->complete(false);
        m_pending.reset();
        if (speakResult)
            co_return *speakResult;
        const auto pending = std::make_shared<OneShot>();
        m_pending = pending;
        const bool result = co_await pending->wait();
        co_return result;
    }

    QCoro::Task<void> stop() override {
        ++stops;
        if (m_pending)
            m_pending->complete(false);
        m_pending.reset();
        co_return;
    }

    QCoro::Task<QList<TtsVoice>> voices() override { co_return installed; }

    bool speaking() const { return m_pending && m_pending->pending(); }
    // Ends the utterance in progress: true when it was spoken to its end.
    void finishSpeaking(bool result = true) {
        if (m_pending)
            m_pending->complete(result);
        m_pending.reset();
    }

  private:
    std::shared_ptr<OneShot> m_pending;
};

} // namespace test
