/*
 * Sorts a recogniser's error text into a ListenError kind, or none for a normal end of listening,
 * and wraps engine detection so callers can start it without handling failures.
 */
#include "core/speech/SpeechInput.h"

#include "core/speech/PluginSpeechInput.h"

#include <QStringList>
#include <array>

std::optional<ListenError> classifySpeechError(const QString& text) {
    // Matching ignores case and surrounding whitespace, so " Network " gives ListenError::network.
    const QString t = text.trimmed().toLower();
    const auto oneOf = [&t](std::initializer_list<const char*> texts) {
        for (const char* candidate : texts)
            if (t == QLatin1String(candidate))
                return true;
        return false;
    };
    // These texts end a run normally and give none, so the caller treats them as the run ending
    // rather than as a problem.
    if (oneOf({"no-speech", "aborted", "error_no_match", "error_speech_timeout", "error_client", "error_busy",
               "error_retry", "error_request_cancelled", "error_speech_recognizer_already_active"}))
        return std::nullopt;
    // Besides the exact texts, any text that contains "permission" counts as denied.
    if (oneOf({"not-allowed", "service-not-allowed", "error_permission",
               "error_speech_recognizer_request_not_authorized", "error_speech_recognizer_disabled"}) ||
        t.contains(QLatin1String("permission")))
        return ListenError::denied;
    if (oneOf({"network", "error_network", "error_network_timeout", "error_server",
               "error_server_disconnected"}))
        return ListenError::network;
    if (oneOf({"language-not-supported", "error_language_not_supported", "error_language_unavailable",
               "error_assets_not_installed"}) ||
        t.contains(QLatin1String("failed to create speech recognizer")) ||
        t.contains(QLatin1String("on device recognition is not supported")))
        return ListenError::language;
    if (oneOf({"audio-capture", "error_audio_error"}) ||
        t.contains(QLatin1String("not enough available inputs")))
        return ListenError::microphone;
    // Any text matching none of the lists, an empty one included, gives ListenError::other.
    return ListenError::other;
}

QCoro::Task<void> findSpeechEngine(SpeechInput& input, std::optional<QString> locale) {
    // Only inputs that detect their engine are asked; any failure leaves the engine as it was.
    if (!dynamic_cast<PluginSpeechInput*>(&input))
        co_return;
    try {
        co_await input.findEngine(std::move(locale));
    } catch (...) {
    }
}
