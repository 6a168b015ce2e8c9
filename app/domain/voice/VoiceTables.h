#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// The fixed tables behind the voice choices: the interviewer accents, the speech-to-text models,
// the countries of the speech-to-text accent menu with their search aliases, and the lookups over
// them.

// One interviewer accent: locale tags in order of preference, and lower-case fragments of voice
// names that mark a voice of this accent when its locale alone cannot (a Scottish voice is en-GB).
struct Accent {
    QString id;
    QString name;
    QStringList locales;
    QStringList nameHints;
};

// One speech-to-text model the app knows: its locale tag and the adjective that names it.
struct SpeechModel {
    QString tag;
    QString adjective;
};

// One country of the speech-to-text accent menu, keyed "en-" and its region code, with the models
// to try for it in order (empty when none fits; it then listens with the fallbacks).
struct SpeechCountry {
    QString key;
    QString name;
    QStringList models;
};

// Extra names a country is found by in the menu's search.
struct CountryAliases {
    QString key;
    QStringList aliases;
};

// In menu order; the first is the default "uk".
const QList<Accent>& accents();
// In the order of the on-device model list.
const QList<SpeechModel>& speechModels();
// "en-GB" first, then alphabetical by name: the order of the menu.
const QList<SpeechCountry>& speechCountries();
const QList<CountryAliases>& countryAliases();

// The row with exactly this key, or none.
const SpeechCountry* speechCountry(const QString& key);
// The aliases of a country key (empty when it has none).
QStringList aliasesOf(const QString& key);

// The first accent with exactly this id; the "uk" row for any other text, so that a stored
// accent that is no longer offered still gives a voice.
const Accent& accentById(const QString& id);

// The model tag to listen with for a country key, given the recogniser's locale tags or none.
// The set is trusted only when it names at least one known model; the tag returned is always one
// of speechModels().
QString speechModelFor(const QString& countryKey, const std::optional<QSet<QString>>& supported);

// "Nigerian English" for "en-NG"; an unknown tag is named by itself.
QString speechModelName(const QString& tag);

// The country keys matching a typed query, best first: names that begin with it, then names with a
// word that begins with it, then names that merely contain it; table order within each. A blank
// query gives every key.
QStringList searchSpeechCountries(const QString& query);

// Locale tags as the platforms spell them differently: "_" becomes "-" and the tag is lower-cased,
// so en_GB, EN_gb and en-GB compare equal.
QString normaliseLocaleTag(const QString& tag);
