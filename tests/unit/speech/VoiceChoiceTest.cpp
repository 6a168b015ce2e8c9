/*
 * Unit tests for the voice-choice helpers: scoring a voice's quality, deciding whether it is
 * female, ranking voices, picking one for an accent, and listing the accents the installed voices
 * can serve. Small helpers build TtsVoice values with defaults and reduce results to string lists,
 * so each expected order fits in a single EXPECT_EQ. Every test is table-driven and streams the
 * case's inputs or description into the failure message.
 */
#include "core/speech/VoiceChoice.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Defaults are quality 0, gender not reported, and an offline voice, so each case spells out only
// the fields it tests.
TtsVoice voice(const QString& name, const QString& locale, int quality = 0,
               std::optional<bool> female = std::nullopt, bool offline = true) {
    return TtsVoice{name, locale, quality, female, offline};
}

// Only names are compared, so a ranking or pick is checked by order of names rather than by whole
// TtsVoice equality.
QStringList namesOf(const QList<TtsVoice>& voices) {
    QStringList names;
    for (const TtsVoice& v : voices)
        names << v.name;
    return names;
}

QStringList idsOf(const QList<Accent>& rows) {
    QStringList ids;
    for (const Accent& a : rows)
        ids << a.id;
    return ids;
}

// An identifier containing the eloquence or speech.synthesis path scores -1 whatever the label
// says, and case does not matter (the upper-case identifier). Only after that does the label
// count: premium or very high gives 2, enhanced or high gives 1, low or very low gives -1, and
// anything else gives 0. The label is matched ignoring case but otherwise exactly, so "very  high"
// with two spaces falls to 0.
TEST(VoiceChoice, QualityFollowsTheFirstMatchingRule) {
    struct Case {
        std::optional<QString> identifier;
        std::optional<QString> quality;
        int score;
    };
    const QList<Case> cases{
        {u"com.apple.eloquence.en-US.Reed"_s, u"premium"_s, -1},
        {u"com.apple.speech.synthesis.voice.Fred"_s, u"enhanced"_s, -1},
        {u"COM.APPLE.ELOQUENCE.x"_s, std::nullopt, -1},
        {u"com.apple.voice.premium.en-GB.Serena"_s, u"Premium"_s, 2},
        {std::nullopt, u"very high"_s, 2},
        {u"x"_s, u"ENHANCED"_s, 1},
        {std::nullopt, u"high"_s, 1},
        {u"x"_s, u"low"_s, -1},
        {u"x"_s, u"Very Low"_s, -1},
        {u"x"_s, u"normal"_s, 0},
        {std::nullopt, std::nullopt, 0},
        {u"x"_s, u"very  high"_s, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(voiceQuality(c.identifier, c.quality), c.score)
            << c.identifier.value_or(u"<none>"_s).toStdString() << " / "
            << c.quality.value_or(u"<none>"_s).toStdString();
}

// A reported gender overrides the name, so Daniel reported female is female. With no report, a
// known name must be a whole word: hyphens, underscores, spaces, brackets and a trailing digit
// separate it ("en-us-x-zira_local", "samantha2"), but "Zirah" and "Katerina" do not match.
TEST(VoiceChoice, FemaleByReportedGenderElseByAWholeNameWord) {
    struct Case {
        QString name;
        std::optional<bool> reported;
        bool female;
    };
    const QList<Case> cases{
        {u"Daniel"_s, true, true},
        {u"Serena"_s, false, false},
        {u"Microsoft Zira Desktop"_s, std::nullopt, true},
        {u"ZIRA"_s, std::nullopt, true},
        {u"en-us-x-zira_local"_s, std::nullopt, true},
        {u"Zirah"_s, std::nullopt, false},
        {u"Kate (Enhanced)"_s, std::nullopt, true},
        {u"Katerina"_s, std::nullopt, false},
        {u"samantha2"_s, std::nullopt, true},
        {u"Google UK English Female"_s, std::nullopt, true},
        {u"Google UK English Male"_s, std::nullopt, false},
        {u"Daniel"_s, std::nullopt, false},
        {u""_s, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isFemaleVoice(voice(c.name, u"en-GB"_s, 0, c.reported)), c.female) << c.name.toStdString();
}

// Traced order: the female voices come first (Premium Serena at 2, Reported at 0, Low Kate at -1),
// then the rest by quality (Arthur at 2, then Plain A and Plain B at 0). Plain A stays ahead of
// Plain B because equal keys keep their input order.
TEST(VoiceChoice, RankedPutsFemaleVoicesFirstThenHigherQualityAndKeepsTies) {
    const QList<TtsVoice> voices{
        voice(u"Arthur"_s, u"en-GB"_s, 2),         voice(u"Plain A"_s, u"en-GB"_s, 0, false),
        voice(u"Reported"_s, u"en-GB"_s, 0, true), voice(u"Low Kate"_s, u"en-GB"_s, -1),
        voice(u"Plain B"_s, u"en-GB"_s, 0),        voice(u"Premium Serena"_s, u"en-GB"_s, 2),
    };
    EXPECT_EQ(namesOf(ranked(voices)), (QStringList{u"Premium Serena"_s, u"Reported"_s, u"Low Kate"_s,
                                                    u"Arthur"_s, u"Plain A"_s, u"Plain B"_s}));
    EXPECT_TRUE(ranked({}).isEmpty());
}

// An online voice is never returned, even when it is the only match. A hinted name (Fiona for
// scottish, Moira for irish) wins over a locale match, even over a higher-quality voice. Locales
// match across '-' or '_' and any case, and may carry trailing sub-tags, but "en-GBR" is not
// en-GB. Scottish needs the gbsct sub-tag and never falls back to en-GB. Within a locale, ranking
// decides, so female Kate at 0 beats Daniel at 2.
TEST(VoiceChoice, PickVoiceByHintsThenLocales) {
    struct Case {
        const char* what;
        QString accent;
        QList<TtsVoice> voices;
        std::optional<QString> picked;
    };
    const QList<Case> cases{
        {"a voice that needs a network is never picked",
         u"uk"_s,
         {voice(u"Online Serena"_s, u"en-GB"_s, 2, true, false)},
         std::nullopt},
        {"online voice passed over for an offline one",
         u"uk"_s,
         {voice(u"Online Serena"_s, u"en-GB"_s, 2, true, false), voice(u"Daniel"_s, u"en_GB"_s)},
         u"Daniel"_s},
        {"scottish never falls back to plain en-GB",
         u"scottish"_s,
         {voice(u"Serena"_s, u"en-GB"_s, 2), voice(u"Daniel"_s, u"en_GB"_s)},
         std::nullopt},
        {"scottish takes the gbsct locale",
         u"scottish"_s,
         {voice(u"Serena"_s, u"en-GB"_s, 2), voice(u"Voice 1"_s, u"en_GB_u_sd_GBSCT"_s)},
         u"Voice 1"_s},
        {"scottish takes a hinted name before the locale",
         u"scottish"_s,
         {voice(u"Voice 1"_s, u"en-GB-u-sd-gbsct"_s), voice(u"Fiona"_s, u"en-GB"_s)},
         u"Fiona"_s},
        {"a hint inside a longer name",
         u"scottish"_s,
         {voice(u"MyScottishVoice"_s, u"en-GB"_s)},
         u"MyScottishVoice"_s},
        {"hinted offline voice only",
         u"scottish"_s,
         {voice(u"Fiona"_s, u"en-GB"_s, 0, true, false), voice(u"Daniel"_s, u"en-GB"_s)},
         std::nullopt},
        {"irish without moira falls back to its locale",
         u"irish"_s,
         {voice(u"Daniel"_s, u"en-GB"_s), voice(u"Sean"_s, u"en-IE"_s)},
         u"Sean"_s},
        {"irish prefers moira",
         u"irish"_s,
         {voice(u"Sean"_s, u"en-IE"_s, 2), voice(u"Moira"_s, u"en-IE"_s, -1, false)},
         u"Moira"_s},
        {"locale with a sub-tag matches", u"uk"_s, {voice(u"x"_s, u"en-GB-x-gba-local"_s)}, u"x"_s},
        {"a longer region is not the region", u"uk"_s, {voice(u"x"_s, u"en-GBR"_s)}, std::nullopt},
        {"another accent's locale is not taken", u"uk"_s, {voice(u"x"_s, u"en-US"_s)}, std::nullopt},
        {"the best ranked voice of the locale",
         u"uk"_s,
         {voice(u"Daniel"_s, u"en-GB"_s, 2), voice(u"Samantha"_s, u"en-US"_s, 2),
          voice(u"Kate"_s, u"EN_gb"_s, 0)},
         u"Kate"_s},
        {"no voices", u"us"_s, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // The expected value is an optional name, so a case expecting no voice compares as
        // nullopt.
        const std::optional<TtsVoice> picked = pickVoice(accentById(c.accent), c.voices);
        EXPECT_EQ(picked ? std::optional<QString>(picked->name) : std::nullopt, c.picked) << c.what;
    }
}

// The result follows the accent table, not the order of the voices. The named en-GB voice Fiona
// adds scottish, while plain Daniel yields only uk. A voice that needs a network contributes no
// accent.
TEST(VoiceChoice, AvailableAccentsInTableOrder) {
    struct Case {
        const char* what;
        QList<TtsVoice> voices;
        QStringList ids;
    };
    const QList<Case> cases{
        {"none installed", {}, {}},
        {"plain en-GB gives the uk accent only", {voice(u"Daniel"_s, u"en-GB"_s)}, {u"uk"_s}},
        {"table order, not voice order",
         {voice(u"a"_s, u"en-IN"_s), voice(u"b"_s, u"en_US"_s), voice(u"Fiona"_s, u"en-GB"_s)},
         {u"uk"_s, u"scottish"_s, u"us"_s, u"indian"_s}},
        {"online voices count for nothing", {voice(u"a"_s, u"en-AU"_s, 0, std::nullopt, false)}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idsOf(availableAccents(c.voices)), c.ids) << c.what;
}

} // namespace
