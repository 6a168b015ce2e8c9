#pragma once

#include "platform/SpeechSynthesiser.h"

#include <QLocale>
#include <QObject>
#include <QTextToSpeech>
#include <QVoice>
#include <memory>

namespace host {

// The speech synthesiser over Qt's text-to-speech engines. The engine is created on first use,
// so that a run that never reads aloud (and every test) never starts a speech daemon.
class QtSpeechSynthesiser : public QObject, public platform::SpeechSynthesiser {
    Q_OBJECT
  public:
    // The rate the app asks for at normal speed.
    static constexpr double kNormalRate = 0.45;

    // Qt's rate for the app's rate. The app sends its preference (0.7..1.3, 1.0 normal) times
    // 0.45; Qt's rate runs from -1 (slowest) through 0 (normal) to 1 (fastest). The app's speed
    // factor is moved onto Qt's scale linearly around normal and clamped.
    static double qtRateFor(double rate);

    // The voice as the app lists it; the locale as a language-territory tag such as "en-GB".
    static platform::SynthVoiceMap voiceMap(const QString& name, const QLocale& locale,
                                            QVoice::Gender gender);

    explicit QtSpeechSynthesiser(QObject* parent = nullptr);
    ~QtSpeechSynthesiser() override;

    void setHandlers(platform::SpeechHandlers handlers) override;
    void setAwaitSpeakCompletion(bool await) override;
    QCoro::Task<void> setVoice(platform::SynthVoiceMap voice) override;
    QCoro::Task<void> setSpeechRate(double rate) override;
    QCoro::Task<int> speak(QString text) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<QList<platform::SynthVoiceMap>> voices() override;

    // Turns the engine's state changes into the app's start, completion, cancel and error
    // events. Public so that the translation can be checked without an engine.
    void handleState(QTextToSpeech::State state, const QString& errorText = {});

  private:
    QTextToSpeech& engine();

    std::unique_ptr<QTextToSpeech> engine_;
    platform::SpeechHandlers handlers_;
    bool speaking_ = false;
    bool stopRequested_ = false;
};

} // namespace host
