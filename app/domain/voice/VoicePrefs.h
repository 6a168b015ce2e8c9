#pragma once

#include "domain/voice/AnswerMode.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One user's voice preferences. A value: changes make a new record with copyWith. The defaults are
// the preferences of a user who never saved any, and of the signed-out app.
struct VoicePrefs {
    AnswerMode mode = AnswerMode::type;
    QString accent = QStringLiteral("uk");          // an id of the accents table
    double rate = 1.0;                              // interviewer speed, 0.7 to 1.3
    bool readAloud = true;                          // read questions aloud when the answer is typed
    int thinkSeconds = 15;                          // 0, 15, 30 or 60
    QString speechLocale = QStringLiteral("en-GB"); // a key of the speechCountries table

    // The fields to change; those left empty keep their value. Use with designated initialisers:
    // prefs.copyWith({.rate = 1.2}).
    struct Changes {
        std::optional<AnswerMode> mode = std::nullopt;
        std::optional<QString> accent = std::nullopt;
        std::optional<double> rate = std::nullopt;
        std::optional<bool> readAloud = std::nullopt;
        std::optional<int> thinkSeconds = std::nullopt;
        std::optional<QString> speechLocale = std::nullopt;
    };
    VoicePrefs copyWith(const Changes& changes) const;

    // Reads the stored object; none gives the defaults. Values out of range or unknown fall back
    // to a usable choice; a value of the wrong JSON type throws ReadError.
    static VoicePrefs fromJson(const std::optional<QJsonObject>& object);
    // The stored object, with exactly the six keys and the rate rounded to two decimals.
    QJsonObject toJson() const;

    friend bool operator==(const VoicePrefs&, const VoicePrefs&) = default;
};
