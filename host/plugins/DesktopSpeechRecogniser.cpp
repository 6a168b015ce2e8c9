#include "host/plugins/DesktopSpeechRecogniser.h"

namespace host {

std::optional<QString> DesktopSpeechRecogniser::engineId() const {
    return std::nullopt;
}

QCoro::Task<bool> DesktopSpeechRecogniser::initialise(std::function<void(const QString&)>,
                                                      std::function<void(const QString&)>) {
    lastError_ = unavailableText();
    co_return false;
}

std::optional<QString> DesktopSpeechRecogniser::lastError() const {
    return lastError_;
}

QCoro::Task<bool> DesktopSpeechRecogniser::hasPermission() {
    co_return false;
}

QCoro::Task<void> DesktopSpeechRecogniser::listen(platform::ListenOptions,
                                                  std::function<void(const QString&, bool)>) {
    throw platform::ListenFailedError(unavailableText());
    co_return;
}

QCoro::Task<void> DesktopSpeechRecogniser::stop() {
    co_return;
}

QCoro::Task<void> DesktopSpeechRecogniser::cancel() {
    co_return;
}

bool DesktopSpeechRecogniser::isListening() const {
    return false;
}

QCoro::Task<QStringList> DesktopSpeechRecogniser::locales() {
    co_return QStringList{};
}

} // namespace host
