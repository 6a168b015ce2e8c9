#include "host/plugins/QtSpeechSynthesiser.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace host {

double QtSpeechSynthesiser::qtRateFor(double rate) {
    return std::clamp(rate / kNormalRate - 1.0, -1.0, 1.0);
}

platform::SynthVoiceMap QtSpeechSynthesiser::voiceMap(const QString& name, const QLocale& locale,
                                                      QVoice::Gender gender) {
    QString genderText;
    if (gender == QVoice::Male)
        genderText = QStringLiteral("male");
    else if (gender == QVoice::Female)
        genderText = QStringLiteral("female");
    return {
        {QStringLiteral("name"), name},
        // Language and territory always: BCP-47's short form would drop a default territory ("en"
        // for en-US), and the app tells accents apart by territory.
        {QStringLiteral("locale"), locale.name().replace(QLatin1Char('_'), QLatin1Char('-'))},
        // Qt's engines on the desktop speak without a network.
        {QStringLiteral("network_required"), QStringLiteral("0")},
        {QStringLiteral("quality"), QStringLiteral("default")},
        // Qt 6.4 gives voices no identifier of their own; the name is unique within an engine.
        {QStringLiteral("identifier"), name},
        {QStringLiteral("gender"), genderText},
    };
}

QtSpeechSynthesiser::QtSpeechSynthesiser(QObject* parent) : QObject(parent) {}

QtSpeechSynthesiser::~QtSpeechSynthesiser() = default;

QTextToSpeech& QtSpeechSynthesiser::engine() {
    if (!engine_) {
        engine_ = std::make_unique<QTextToSpeech>();
        connect(engine_.get(), &QTextToSpeech::stateChanged, this,
                [this](QTextToSpeech::State state) { handleState(state, engine_->errorString()); });
    }
    return *engine_;
}

void QtSpeechSynthesiser::handleState(QTextToSpeech::State state, const QString& errorText) {
    switch (state) {
    case QTextToSpeech::Speaking:
        if (!speaking_) {
            speaking_ = true;
            stopRequested_ = false;
            if (handlers_.onStart)
                handlers_.onStart();
        }
        break;
    case QTextToSpeech::Ready:
        if (speaking_) {
            speaking_ = false;
            const bool cancelled = std::exchange(stopRequested_, false);
            const auto& handler = cancelled ? handlers_.onCancel : handlers_.onCompletion;
            if (handler)
                handler();
        }
        break;
    case QTextToSpeech::Error:
        speaking_ = false;
        stopRequested_ = false;
        if (handlers_.onError)
            handlers_.onError(errorText.isEmpty() ? QStringLiteral("speech synthesis failed") : errorText);
        break;
    case QTextToSpeech::Paused:
        break;
    }
}

void QtSpeechSynthesiser::setHandlers(platform::SpeechHandlers handlers) {
    handlers_ = std::move(handlers);
}

// Qt's say() never waits for the end of the utterance, which is what the app asks for.
void QtSpeechSynthesiser::setAwaitSpeakCompletion(bool) {}

QCoro::Task<void> QtSpeechSynthesiser::setVoice(platform::SynthVoiceMap voice) {
    const QString name = voice.value(QStringLiteral("name"));
    const QLocale locale(voice.value(QStringLiteral("locale")));
    QTextToSpeech& tts = engine();
    // Voices are listed per locale; choose the locale first, then the voice by name.
    if (tts.locale() != locale)
        tts.setLocale(locale);
    const QList<QVoice> available = tts.availableVoices();
    const auto match = std::find_if(available.begin(), available.end(),
                                    [&name](const QVoice& candidate) { return candidate.name() == name; });
    if (match == available.end())
        throw std::runtime_error("the voice is not installed");
    tts.setVoice(*match);
    co_return;
}

QCoro::Task<void> QtSpeechSynthesiser::setSpeechRate(double rate) {
    engine().setRate(qtRateFor(rate));
    co_return;
}

QCoro::Task<int> QtSpeechSynthesiser::speak(QString text) {
    QTextToSpeech& tts = engine();
    // An engine that never started cannot take the text; after a failed utterance it may.
    if (tts.state() == QTextToSpeech::Error &&
        tts.errorReason() == QTextToSpeech::ErrorReason::Initialization)
        co_return 0;
    tts.say(text);
    co_return 1;
}

QCoro::Task<void> QtSpeechSynthesiser::stop() {
    if (speaking_)
        stopRequested_ = true;
    if (engine_) // Without an engine nothing has ever been said.
        engine_->stop();
    co_return;
}

QCoro::Task<QList<platform::SynthVoiceMap>> QtSpeechSynthesiser::voices() {
    QTextToSpeech& tts = engine();
    // Qt 6.4 lists the voices of the current locale only, so visit each locale and come back.
    const QLocale current = tts.locale();
    const QVoice currentVoice = tts.voice();
    QList<platform::SynthVoiceMap> out;
    for (const QLocale& locale : tts.availableLocales()) {
        tts.setLocale(locale);
        for (const QVoice& voice : tts.availableVoices())
            out << voiceMap(voice.name(), voice.locale(), voice.gender());
    }
    tts.setLocale(current);
    if (!currentVoice.name().isEmpty())
        tts.setVoice(currentVoice);
    co_return out;
}

} // namespace host
