/*
 * Builds the wording the voice sheets show and speak from rates, engines, country keys and model
 * tags, looking countries up in the speech country table. Rates near 1.0 read as Normal; other
 * text is assembled from fixed sentences chosen by whether an engine, a provider name, a download
 * offer or on-device statuses are present.
 */
#include "components/voice/VoiceText.h"

#include "domain/voice/VoiceTables.h"

#include <cmath>

namespace VoiceText {

QString downloadSize() {
    return QStringLiteral("about 60 MB");
}

namespace {
bool isNormal(double rate) {
    // The slider moves in tenths, but a stored rate may carry rounding noise either side.
    return std::abs(rate - 1.0) <= 0.05 + 1e-9;
}
} // namespace

QString speedLabel(double rate) {
    if (isNormal(rate))
        return QStringLiteral("Normal");
    // E.g. 1.2 gives 1.2 followed by a multiplication sign; 0.96 counts as Normal; 1.06 is not
    // Normal and shows as 1.1.
    return QString::number(rate, 'f', 1) + QStringLiteral("\u00D7");
}

QString speedSpoken(double rate) {
    if (isNormal(rate))
        return QStringLiteral("Normal");
    return QString::number(rate, 'f', 1) + QStringLiteral(" times");
}

// Sentences are joined with spaces. The engine sentences and accent note appear only with an
// engine, and the note names the model only when the country is in the table and its key differs
// from the model tag.
QString aboutVoicePractice(const std::optional<SpeechEngine>& engine, const QString& countryKey,
                           const QString& modelTag, bool hasStatuses) {
    QStringList sentences{QStringLiteral(
        "Voices come from your device or browser, so the accents offered depend on what is installed.")};
    if (engine) {
        sentences << engine->label() +
                         QStringLiteral(
                             ". Panelwise keeps no recording, and only the text you send is saved.");
        sentences << QStringLiteral("A pause does not end your answer: you decide when it is finished.");
        QString accent = QStringLiteral(
            "For your accent, choose the country your English comes from. Where it has no English speech "
            "model of its own here, the nearest one is used");
        if (const SpeechCountry* country = speechCountry(countryKey); country && countryKey != modelTag)
            accent +=
                QStringLiteral(": for ") + country->name + QStringLiteral(", ") + speechModelName(modelTag);
        sentences << accent + QStringLiteral(".");
    }
    if (hasStatuses)
        sentences << QStringLiteral(
            "In this browser, a choice marked \"on this computer\" is turned into text on the computer "
            "itself, so your voice never leaves it. Each speech model needs a one-off download of about "
            "60 MB. Otherwise the browser's own speech service is used, which needs your consent first.");
    return sentences.join(QLatin1Char(' '));
}

// Empty without a provider name, meaning there is no cloud wording. One engine id gets its own
// phone wording; otherwise the opening depends first on whether the download offer is shown, then
// on whether the id starts with web.
QString cloudText(const SpeechEngine& engine, bool offerShown) {
    if (!engine.providerName)
        return {};
    const QString& p = *engine.providerName;
    const QString receives = p + QStringLiteral(" receives your voice while you speak, under its own privacy "
                                                "terms. Panelwise never receives the audio.");
    if (engine.id == QStringLiteral("android"))
        return QStringLiteral("On this phone, ") + p +
               QStringLiteral("'s speech service turns your speech into text. It can do this on ") + p +
               QStringLiteral("'s own servers, which may be outside the UK. ") + receives;
    const QString opening = offerShown ? QStringLiteral("Without the download")
                            : engine.id.startsWith(QStringLiteral("web")) ? QStringLiteral("In this browser")
                                                                          : QStringLiteral("On this device");
    return opening + QStringLiteral(", ") + p +
           QStringLiteral(" turns your speech into text on its own servers, which may be outside the UK. ") +
           receives;
}

QString cloudTick(const SpeechEngine& engine) {
    // With no provider name the name part is left empty.
    return QStringLiteral("I agree to ") + engine.providerName.value_or(QString()) +
           QStringLiteral(" turning my speech into text");
}

QString countryItem(const QString& key, bool onComputer) {
    const SpeechCountry* country = speechCountry(key);
    // A key missing from the table is shown as it is.
    QString label = country ? country->name : key;
    if (onComputer)
        label += QStringLiteral(", on this computer");
    return label;
}

} // namespace VoiceText
