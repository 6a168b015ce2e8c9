/*
 * Chooses the interviewer's synthesiser voice for an accent. voiceQuality turns the synthesiser's
 * texts into the small score kept in TtsVoice::quality. ranked orders voices by that score plus a
 * large bonus for voices that isFemaleVoice accepts. pickVoice keeps only offline voices, ranks
 * them, then searches them by name hint and after that by locale, and availableAccents runs
 * pickVoice once for every accent in the table.
 */
#include "core/speech/VoiceChoice.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace {

// Built once, on the first call, as a function-local static; every entry is lowercase because it
// is compared with lowercased name pieces.
const QSet<QString>& femaleNames() {
    static const QSet<QString> names{
        QStringLiteral("female"),    QStringLiteral("serena"),  QStringLiteral("kate"),
        QStringLiteral("stephanie"), QStringLiteral("martha"),  QStringLiteral("moira"),
        QStringLiteral("fiona"),     QStringLiteral("karen"),   QStringLiteral("samantha"),
        QStringLiteral("allison"),   QStringLiteral("ava"),     QStringLiteral("susan"),
        QStringLiteral("victoria"),  QStringLiteral("zoe"),     QStringLiteral("nicky"),
        QStringLiteral("tessa"),     QStringLiteral("veena"),   QStringLiteral("isha"),
        QStringLiteral("catherine"), QStringLiteral("libby"),   QStringLiteral("sonia"),
        QStringLiteral("maisie"),    QStringLiteral("hazel"),   QStringLiteral("emily"),
        QStringLiteral("olivia"),    QStringLiteral("amy"),     QStringLiteral("emma"),
        QStringLiteral("joanna"),    QStringLiteral("natasha"), QStringLiteral("neerja"),
        QStringLiteral("clara"),     QStringLiteral("molly"),   QStringLiteral("leah"),
        QStringLiteral("luna"),      QStringLiteral("jenny"),   QStringLiteral("aria"),
        QStringLiteral("michelle"),  QStringLiteral("heera"),   QStringLiteral("zira"),
    };
    return names;
}

} // namespace

int voiceQuality(const std::optional<QString>& identifier, const std::optional<QString>& quality) {
    const QString id = identifier.value_or(QString()).toLower();
    const QString q = quality.value_or(QString()).toLower();
    // The identifier test runs before the quality text, so a matching identifier gives -1 even
    // when the quality text says premium; absent values become empty strings and fall through to
    // 0.
    if (id.contains(QLatin1String("eloquence")) || id.contains(QLatin1String("speech.synthesis.voice")))
        return -1;
    if (q == QLatin1String("premium") || q == QLatin1String("very high"))
        return 2;
    if (q == QLatin1String("enhanced") || q == QLatin1String("high"))
        return 1;
    if (q == QLatin1String("low") || q == QLatin1String("very low"))
        return -1;
    return 0;
}

bool isFemaleVoice(const TtsVoice& voice) {
    if (voice.female)
        return *voice.female;
    static const QRegularExpression outsideLetters(QStringLiteral("[^a-z]+"));
    // Lowercasing first means the split keeps only runs of a-z. "Moira (Enhanced) 2" gives "moira"
    // and "enhanced", so it counts as female, while "Avalon" stays one piece and does not match
    // "ava".
    const QStringList pieces = voice.name.toLower().split(outsideLetters, Qt::SkipEmptyParts);
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const QString& piece) { return femaleNames().contains(piece); });
}

QList<TtsVoice> ranked(const QList<TtsVoice>& voices) {
    QList<TtsVoice> sorted = voices;
    // Quality lies between -1 and 2, so the bonus of 10 puts every female voice above every other:
    // a female voice of quality -1 scores 9, while a premium male voice scores 2.
    const auto key = [](const TtsVoice& v) { return v.quality + (isFemaleVoice(v) ? 10 : 0); };
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&key](const TtsVoice& a, const TtsVoice& b) { return key(a) > key(b); });
    return sorted;
}

std::optional<TtsVoice> pickVoice(const Accent& accent, const QList<TtsVoice>& voices) {
    QList<TtsVoice> offline;
    for (const TtsVoice& v : voices)
        if (v.offline)
            offline << v;
    const QList<TtsVoice> candidates = ranked(offline);

    if (!accent.nameHints.isEmpty()) {
        // Candidates are the outer loop, so the best-ranked voice that matches any hint wins,
        // rather than the first hint; hints are compared as given against the lowercased name.
        for (const TtsVoice& v : candidates) {
            const QString name = v.name.toLower();
            for (const QString& hint : accent.nameHints)
                if (name.contains(hint))
                    return v;
        }
        // A plain en-GB voice would not sound Scottish: only the Scottish locale variant will do.
        if (accent.id == QLatin1String("scottish")) {
            for (const TtsVoice& v : candidates)
                if (normaliseLocaleTag(v.locale).contains(QLatin1String("gbsct")))
                    return v;
            return std::nullopt;
        }
    }

    // Locales are the outer loop, so an earlier locale beats a better-ranked voice of a later one.
    // A wanted tag W matches a normalised locale equal to W or beginning with W and a hyphen,
    // never a longer tag that merely starts with W's letters.
    for (const QString& tag : accent.locales) {
        const QString wanted = normaliseLocaleTag(tag);
        for (const TtsVoice& v : candidates) {
            const QString locale = normaliseLocaleTag(v.locale);
            if (locale == wanted || locale.startsWith(wanted + QLatin1Char('-')))
                return v;
        }
    }
    return std::nullopt;
}

QList<Accent> availableAccents(const QList<TtsVoice>& voices) {
    QList<Accent> found;
    for (const Accent& accent : accents())
        if (pickVoice(accent, voices))
            found << accent;
    return found;
}
