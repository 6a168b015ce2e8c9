#include "domain/voice/VoicePrefs.h"

#include "domain/common/JsonRead.h"
#include "domain/voice/VoiceTables.h"

#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace {

QString k(const char* key) {
    return QString::fromLatin1(key);
}

// The thinking times the options sheet offers; a stored value outside them (hand-edited, or from
// an older release) would show no choice selected.
int thinkSecondsOf(const QJsonObject& object) {
    const QJsonValue value = object.value(k("think_seconds"));
    if (value.isNull() || value.isUndefined())
        return 15;
    if (!value.isDouble())
        throw ReadError(k("'think_seconds' is not a number"));
    // Compared before converting, so that a huge number cannot overflow the integer.
    const double seconds = std::trunc(value.toDouble());
    for (const int allowed : {0, 15, 30, 60})
        if (seconds == allowed)
            return allowed;
    return 15;
}

} // namespace

VoicePrefs VoicePrefs::copyWith(const Changes& changes) const {
    VoicePrefs next = *this;
    next.mode = changes.mode.value_or(mode);
    next.accent = changes.accent.value_or(accent);
    next.rate = changes.rate.value_or(rate);
    next.readAloud = changes.readAloud.value_or(readAloud);
    next.thinkSeconds = changes.thinkSeconds.value_or(thinkSeconds);
    next.speechLocale = changes.speechLocale.value_or(speechLocale);
    return next;
}

VoicePrefs VoicePrefs::fromJson(const std::optional<QJsonObject>& stored) {
    VoicePrefs prefs;
    if (!stored)
        return prefs;
    const QJsonObject& object = *stored;

    prefs.rate = std::clamp(JsonRead::optionalReal(object, k("rate")).value_or(1.0), 0.7, 1.3);
    prefs.thinkSeconds = thinkSecondsOf(object);

    const std::optional<QString> locale = JsonRead::optionalText(object, k("speech_locale"));
    if (locale && speechCountry(*locale))
        prefs.speechLocale = *locale;

    // Any value that is not exactly a known name, whatever its type, means typing.
    const QJsonValue mode = object.value(k("mode"));
    prefs.mode = mode.isString() ? answerModeFromName(mode.toString()) : AnswerMode::type;

    prefs.accent = accentById(JsonRead::optionalText(object, k("accent")).value_or(QString())).id;

    const QJsonValue readAloud = object.value(k("read_aloud"));
    if (readAloud.isBool())
        prefs.readAloud = readAloud.toBool();
    else if (!readAloud.isNull() && !readAloud.isUndefined())
        throw ReadError(k("'read_aloud' is not a flag"));
    return prefs;
}

QJsonObject VoicePrefs::toJson() const {
    // Through its two-decimal text, so that a slider's 0.7000001 is stored as 0.7.
    const double storedRate = QString::number(rate, 'f', 2).toDouble();
    return QJsonObject{
        {k("mode"), answerModeName(mode)},
        {k("accent"), accent},
        {k("rate"), storedRate},
        {k("read_aloud"), readAloud},
        {k("think_seconds"), thinkSeconds},
        {k("speech_locale"), speechLocale},
    };
}
