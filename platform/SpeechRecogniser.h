#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

namespace platform {

struct ListenOptions {
    QString localeId; // "-" already replaced by "_"
    bool partialResults = true;
    bool onDevice = false;
    QString listenMode = QStringLiteral("dictation");
    int sampleRate = 0;
    bool autoPunctuation = true;
    bool hapticFeedback = false;
    bool cancelOnError = false;
    std::optional<int> listenForSeconds;
    std::optional<int> pauseForSeconds;
};

// Thrown by listen when the recogniser refuses to start; carries the recogniser's error text.
struct ListenFailedError : std::runtime_error {
    explicit ListenFailedError(const QString& text)
        : std::runtime_error(text.toStdString()), errorText(text) {}
    QString errorText;
};

// The platform speech recogniser.
class SpeechRecogniser {
  public:
    virtual ~SpeechRecogniser() = default;
    // The engine this binding identifies, or none (the desktop binding identifies none).
    virtual std::optional<QString> engineId() const = 0;
    virtual QCoro::Task<bool> initialise(std::function<void(const QString&)> onError,
                                         std::function<void(const QString&)> onStatus) = 0;
    // The last error text after a failed initialisation.
    virtual std::optional<QString> lastError() const = 0;
    virtual QCoro::Task<bool> hasPermission() = 0;
    virtual QCoro::Task<void> listen(ListenOptions options,
                                     std::function<void(const QString& words, bool final)> onResult) = 0;
    virtual QCoro::Task<void> stop() = 0;
    virtual QCoro::Task<void> cancel() = 0;
    virtual bool isListening() const = 0;
    virtual QCoro::Task<QStringList> locales() = 0;
};

} // namespace platform
