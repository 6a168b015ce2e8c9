#pragma once

#include "platform/SpeechRecogniser.h"

namespace host {

// The desktop offers no speech recogniser: this binding identifies no engine, never becomes
// ready and refuses to listen, so spoken answers report themselves unavailable and answers are typed.
class DesktopSpeechRecogniser : public platform::SpeechRecogniser {
  public:
    static QString unavailableText() { return QStringLiteral("speech recognition not available"); }

    std::optional<QString> engineId() const override;
    QCoro::Task<bool> initialise(std::function<void(const QString&)> onError,
                                 std::function<void(const QString&)> onStatus) override;
    std::optional<QString> lastError() const override;
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<void> listen(platform::ListenOptions options,
                             std::function<void(const QString& words, bool final)> onResult) override;
    QCoro::Task<void> stop() override;
    QCoro::Task<void> cancel() override;
    bool isListening() const override;
    QCoro::Task<QStringList> locales() override;

  private:
    std::optional<QString> lastError_;
};

} // namespace host
