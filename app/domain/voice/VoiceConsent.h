#pragma once

#include "domain/voice/SpeechEngine.h"

#include <QJsonValue>
#include <QMap>
#include <QString>
#include <optional>

// What the server has recorded of the two consents a spoken answer needs: using the microphone,
// and, per cloud provider, that provider turning speech into text. Only the current versions
// count, so changing a version asks every candidate again.
struct VoiceConsent {
    static const QString& recordingPurpose();        // "voice"
    static const QString& cloudPurpose();            // "cloud_speech"
    static const QString& currentRecordingVersion(); // "voice-2026-11"
    static const QString& currentCloudVersion();     // "cloud-speech-2026-11"

    std::optional<QString> recordingVersion;
    QMap<QString, QString> cloud; // provider key -> version

    bool voiceAgreed() const;
    bool cloudAgreed(const std::optional<QString>& providerKey) const;
    // Whether a spoken answer through `engine` may be sent.
    bool allows(const SpeechEngine& engine) const;
    // The same consent without the provider's entry (unchanged for none).
    VoiceConsent without(const std::optional<QString>& providerKey) const;
    // From the stored (or returned) cloud map and recording version; anything malformed is left out.
    static VoiceConsent from(const QJsonValue& cloud, const QJsonValue& version);
    friend bool operator==(const VoiceConsent&, const VoiceConsent&) = default;
};
