#pragma once

#include <QList>
#include <QString>
#include <optional>

// A way of turning speech into text: on the device, or through a cloud provider. Every engine the
// app knows is one of all().
struct SpeechEngine {
    QString id;
    std::optional<QString> providerName;

    static const QList<SpeechEngine>& all();
    static std::optional<SpeechEngine> byId(const QString& id);
    // The engine a withdrawal for a provider is reported with when the one in hand is another's.
    static std::optional<SpeechEngine> forProvider(const QString& providerKey);

    // "google", "microsoft" or "apple"; none on the device.
    std::optional<QString> provider() const;
    QString label() const;
    // "device", or "device_cloud" when a provider hears the speech.
    QString transcriptSource() const;
    friend bool operator==(const SpeechEngine&, const SpeechEngine&) = default;
};
