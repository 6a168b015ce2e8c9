#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

namespace platform {

// A voice as the synthesiser lists it: keys "name", "locale", "network_required" ("1" when the
// voice needs a network), "quality", "identifier" and "gender".
using SynthVoiceMap = QMap<QString, QString>;

struct SpeechHandlers {
    std::function<void()> onStart;
    std::function<void()> onCompletion;
    std::function<void()> onCancel;
    std::function<void(const QString&)> onError;
};

// The platform speech synthesiser. Calls may throw std::exception on platform failures.
class SpeechSynthesiser {
  public:
    virtual ~SpeechSynthesiser() = default;
    virtual void setHandlers(SpeechHandlers handlers) = 0;
    virtual void setAwaitSpeakCompletion(bool await) = 0;
    // Map with keys "name" and "locale"; used for the next utterance.
    virtual QCoro::Task<void> setVoice(SynthVoiceMap voice) = 0;
    virtual QCoro::Task<void> setSpeechRate(double rate) = 0;
    // 1 when the utterance was accepted.
    virtual QCoro::Task<int> speak(QString text) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<QList<SynthVoiceMap>> voices() = 0;
};

} // namespace platform
