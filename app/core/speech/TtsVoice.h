#pragma once

#include <QString>
#include <optional>

// One installed synthesiser voice, as the interviewer voice is chosen among them.
struct TtsVoice {
    QString name;
    // As the synthesiser spells it: "en-GB" or "en_GB"; compare with normaliseLocaleTag.
    QString locale;
    // -1, 0, 1 or 2: see voiceQuality.
    int quality = 0;
    // Set only when the synthesiser reports a gender.
    std::optional<bool> female;
    // The voice works without a network.
    bool offline = true;

    bool operator==(const TtsVoice&) const = default;
};
