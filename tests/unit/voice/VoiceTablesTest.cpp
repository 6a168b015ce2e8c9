/*
 * Tests the fixed voice tables: speech models (recogniser locale tags with display adjectives),
 * accents for the speaking voice, the country list with each country's preferred models, and
 * country aliases, together with the lookups built on them. speechModelFor picks a recognition
 * model from a country's list, filtered by what a recogniser reports as supported, and falls back
 * when nothing fits. searchSpeechCountries ranks countries by where the query matches a name or
 * alias. Many checks are invariants over whole tables (order, uniqueness, every referenced tag
 * existing), so an edit that breaks one fails here.
 */
#include "domain/voice/VoiceTables.h"

#include <QMap>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}
QStringList list(std::initializer_list<const char*> items) {
    QStringList texts;
    for (const char* item : items)
        texts << s(item);
    return texts;
}
QSet<QString> set(std::initializer_list<const char*> items) {
    const QStringList texts = list(items);
    return QSet<QString>(texts.begin(), texts.end());
}
// Tags in table order; the tests also use it as the set of valid model tags.
QStringList modelTags() {
    QStringList tags;
    for (const SpeechModel& model : speechModels())
        tags << model.tag;
    return tags;
}

TEST(VoiceTables, SpeechModelsAreTheNineteenKnownTagsInOrder) {
    EXPECT_EQ(modelTags(),
              list({"en-GB", "en-US", "en-AU", "en-CA", "en-AE", "en-PH", "en-GH", "en-HK", "en-IN", "en-ID",
                    "en-IE", "en-KE", "en-NZ", "en-NG", "en-PK", "en-SA", "en-SG", "en-ZA", "en-TZ"}));
    // The indexes are table positions, so reordering the models breaks these checks as well as the
    // order check.
    EXPECT_EQ(speechModels()[7].adjective, s("Hong Kong"));
    EXPECT_EQ(speechModels()[17].adjective, s("South African"));
}

TEST(VoiceTables, AccentsAreTheTwentyRowsInMenuOrder) {
    QStringList ids;
    for (const Accent& accent : accents())
        ids << accent.id;
    EXPECT_EQ(ids, list({"uk",         "scottish", "us",          "australian",    "canadian",
                         "emirati",    "filipino", "ghanaian",    "hong_kong",     "indian",
                         "indonesian", "irish",    "kenyan",      "new_zealand",   "nigerian",
                         "pakistani",  "saudi",    "singaporean", "south_african", "tanzanian"}));
    for (const Accent& accent : accents()) {
        SCOPED_TRACE(accent.id.toStdString());
        EXPECT_FALSE(accent.name.isEmpty());
        ASSERT_FALSE(accent.locales.isEmpty());
        for (const QString& hint : accent.nameHints)
            EXPECT_EQ(hint, hint.toLower()) << "hints are matched against lower-cased voice names";
        // Apart from Scotland's, every accent speaks with one of the known models.
        if (accent.id != s("scottish")) {
            EXPECT_EQ(accent.locales, QStringList{accent.locales.front()});
        }
        // Checking the last locale lets an accent lead with a more specific tag that is not a
        // model, as long as its list ends on a model tag.
        EXPECT_TRUE(modelTags().contains(accent.locales.back()));
    }
    const Accent& scottish = accentById(s("scottish"));
    EXPECT_EQ(scottish.locales, list({"en-GB-u-sd-gbsct", "en-GB"}));
    EXPECT_EQ(scottish.nameHints, list({"fiona", "scottish"}));
    EXPECT_EQ(accentById(s("irish")).nameHints, list({"moira"}));
    EXPECT_EQ(accentById(s("uk")).name, s("British (southern English)"));
    EXPECT_EQ(accentById(s("indian")).name, s("Indian English"));
}

TEST(VoiceTables, CountryTableIsComplete) {
    const QList<SpeechCountry>& countries = speechCountries();
    // 200 rows: the United Kingdom first, then every other country alphabetically by name.
    ASSERT_EQ(countries.size(), 200);
    EXPECT_EQ(countries.front().key, s("en-GB"));
    EXPECT_EQ(countries.front().name, s("United Kingdom"));

    const QRegularExpression keyForm(s("^en-[A-Z]{2}$"));
    QSet<QString> keys;
    QSet<QString> names;
    for (qsizetype i = 0; i < countries.size(); ++i) {
        const SpeechCountry& country = countries[i];
        SCOPED_TRACE(country.key.toStdString());
        EXPECT_TRUE(keyForm.match(country.key).hasMatch());
        keys.insert(country.key);
        names.insert(country.name);
        // Starting at index 2 skips the pair made of the United Kingdom and the first alphabetical
        // country, since the United Kingdom sits first out of order.
        if (i > 1) {
            EXPECT_LT(countries[i - 1].name, country.name) << "alphabetical after the United Kingdom";
        }
        // A country has at most two models, no duplicates, each a known model tag, and a country
        // with its own model lists that model first.
        EXPECT_LE(country.models.size(), 2);
        EXPECT_EQ(QSet<QString>(country.models.begin(), country.models.end()).size(), country.models.size());
        for (const QString& model : country.models)
            EXPECT_TRUE(modelTags().contains(model)) << model.toStdString();
        if (modelTags().contains(country.key)) {
            EXPECT_EQ(country.models.value(0), country.key) << "a country's own model comes first";
        }
        // speechCountry returns a pointer into the table itself, so identity holds; its lookup is
        // exact, which is why en-gb and an empty key give null.
        EXPECT_EQ(speechCountry(country.key), &country);
    }
    EXPECT_EQ(keys.size(), 200);
    EXPECT_EQ(names.size(), 200);
    EXPECT_TRUE(keys.contains(s("en-XK")));
    EXPECT_EQ(speechCountry(s("en-gb")), nullptr);
    EXPECT_EQ(speechCountry(QString()), nullptr);

    // How many countries share each list of models.
    QMap<QString, int> perList;
    // Models are joined with spaces, so order matters ("en-AU en-NZ" and "en-NZ en-AU" count
    // apart), and a country without models counts under the empty key; the expected counts add up
    // to 200, 66 of them with no model.
    for (const SpeechCountry& country : countries)
        ++perList[country.models.join(QLatin1Char(' '))];
    const QMap<QString, int> expected{
        {s("en-US"), 30},       {s("en-NG en-GH"), 22}, {s("en-AE en-SA"), 19}, {s("en-ZA"), 12},
        {s("en-KE en-TZ"), 11}, {s("en-AU en-NZ"), 7},  {s("en-IN en-PK"), 6},  {s("en-SG en-PH"), 5},
        {s("en-HK en-SG"), 4},  {s("en-NZ en-AU"), 4},  {s("en-PK en-IN"), 2},  {s("en-SG en-ID"), 2},
        {s("en-CA en-US"), 1},  {s("en-GB"), 1},        {s("en-GH en-NG"), 1},  {s("en-ID en-AU"), 1},
        {s("en-ID en-SG"), 1},  {s("en-IE"), 1},        {s("en-PH en-US"), 1},  {s("en-SA en-AE"), 1},
        {s("en-SG en-HK"), 1},  {s("en-TZ en-KE"), 1},  {QString(), 66},
    };
    EXPECT_EQ(perList, expected);
}

TEST(VoiceTables, SomeCountriesReadAsWritten) {
    const struct {
        const char* key;
        const char* name;
        QStringList models;
    } rows[] = {
        {"en-CD", "Congo (Democratic Republic)", list({"en-NG", "en-GH"})},
        {"en-PS", "Occupied Palestinian Territories", list({"en-AE", "en-SA"})},
        {"en-TL", "East Timor", list({"en-ID", "en-AU"})},
        {"en-MM", "Myanmar (Burma)", list({"en-SG", "en-PH"})},
        {"en-XK", "Kosovo", {}},
        {"en-VC", "St Vincent", {}},
        {"en-CA", "Canada", list({"en-CA", "en-US"})},
    };
    // Empty model lists show that a country stays searchable and listed even when no model is tied
    // to it.
    for (const auto& row : rows) {
        const SpeechCountry* country = speechCountry(s(row.key));
        ASSERT_NE(country, nullptr) << row.key;
        EXPECT_EQ(country->name, s(row.name));
        EXPECT_EQ(country->models, row.models) << row.key;
    }
}

TEST(VoiceTables, AliasesBelongToCountries) {
    const QList<CountryAliases>& rows = countryAliases();
    // Fifteen distinct countries, each a real table key, hold 25 aliases in all; a country without
    // aliases gives an empty list.
    ASSERT_EQ(rows.size(), 15);
    QSet<QString> keys;
    qsizetype names = 0;
    for (const CountryAliases& row : rows) {
        EXPECT_NE(speechCountry(row.key), nullptr) << row.key.toStdString();
        EXPECT_FALSE(row.aliases.isEmpty());
        keys.insert(row.key);
        names += row.aliases.size();
    }
    EXPECT_EQ(keys.size(), 15);
    EXPECT_EQ(names, 25);
    EXPECT_EQ(aliasesOf(s("en-GB")),
              list({"UK", "Britain", "Great Britain", "England", "Scotland", "Wales", "Northern Ireland"}));
    EXPECT_EQ(aliasesOf(s("en-TR")), list({"Türkiye", "Turkiye"}));
    EXPECT_EQ(aliasesOf(s("en-FR")), QStringList());
}

// Anything that is not an exact id, including other casing or a leading space, falls back to the
// first accent, uk; the result is a reference into the table, as the address check shows.
TEST(VoiceTables, AccentByIdComparesExactly) {
    const struct {
        QString id;
        const char* expected;
    } cases[] = {
        {s("irish"), "irish"}, {s("tanzanian"), "tanzanian"}, {s("UK"), "uk"},
        {s("Irish"), "uk"},    {s(" irish"), "uk"},           {QString(), "uk"},
        {s("xx"), "uk"},       {s("hong_kong"), "hong_kong"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accentById(c.id).id, s(c.expected)) << c.id.toStdString();
    EXPECT_EQ(&accentById(s("UK")), &accents().front());
}

// Known tags use the model's adjective; any other string, matched case-sensitively, is put before
// " English" as written, even when empty.
TEST(VoiceTables, SpeechModelNameNamesTheEnglish) {
    const struct {
        const char* tag;
        const char* name;
    } cases[] = {
        {"en-NG", "Nigerian English"},
        {"en-GB", "British English"},
        {"en-HK", "Hong Kong English"},
        {"en-ZA", "South African English"},
        {"en-FR", "en-FR English"},
        {"en-ng", "en-ng English"},
        {"", " English"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(speechModelName(s(c.tag)), s(c.name)) << c.tag;
}

TEST(VoiceTables, SpeechModelForFollowsTheCountryListThenTheFallbacks) {
    // An absent set means no recogniser information, which is distinct from an empty set, though
    // both give the country's first model here.
    const std::optional<QSet<QString>> none;
    // Every tag a recogniser may offer except a refused Ghanaian model.
    const QSet<QString> withoutGhana =
        set({"en-AU", "en-CA", "en-GB", "en-HK", "en-IE", "en-IN", "en-KE", "en-NG", "en-NZ", "en-PH",
             "en-PK", "en-SG", "en-TZ", "en-US", "en-ZA"});
    // From the cases: with no set, or one holding no model tag (compared after normalising, so
    // en_au matches en-AU), the country's first model wins, or en-GB when it has none. Otherwise
    // the first supported model in the country's list wins, then en-GB, then en-US, then the first
    // supported tag in model-table order (en-AE before en-SA and en-ZA).
    const struct {
        const char* country;
        std::optional<QSet<QString>> supported;
        const char* expected;
    } cases[] = {
        {"en-FR", none, "en-GB"},
        {"en-BR", none, "en-US"},
        {"en-NZ", none, "en-NZ"},
        {"en-GH", none, "en-GH"},
        {"en-ID", none, "en-ID"},
        {"en-ZZ", none, "en-GB"},
        {"", none, "en-GB"},
        {"en-NZ", set({"en-GB", "en-AU", "en-US"}), "en-AU"},
        {"en-NZ", set({"fr-FR", "de-DE"}), "en-NZ"},
        {"en-NZ", QSet<QString>(), "en-NZ"},
        {"en-NZ", set({"en_au", "EN-gb"}), "en-AU"},
        {"en-NZ", set({"en-NZ", "en-AU"}), "en-NZ"},
        {"en-GH", withoutGhana, "en-NG"},
        {"en-NG", withoutGhana, "en-NG"},
        {"en-SA", withoutGhana, "en-GB"},
        {"en-FR", set({"en-US", "en-AU"}), "en-US"},
        {"en-FR", set({"en-SA", "en-ZA", "en-AE"}), "en-AE"},
        {"en-BR", set({"en-IN", "fr-FR"}), "en-IN"},
        {"en-GB", set({"en-TZ", "en-KE"}), "en-KE"},
        {"en-TZ", set({"en-ZA", "en-KE"}), "en-KE"},
        {"en-ZZ", set({"en-US"}), "en-US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        const QString model = speechModelFor(s(c.country), c.supported);
        EXPECT_EQ(model, s(c.expected));
        // Whatever fallback applies, the result must be one of the model tags.
        EXPECT_TRUE(modelTags().contains(model));
    }
}

// value(0, en-GB) supplies en-GB for every country without models.
TEST(VoiceTables, WithoutRecogniserEveryCountryListensWithItsFirstModel) {
    for (const SpeechCountry& country : speechCountries())
        EXPECT_EQ(speechModelFor(country.key, std::nullopt), country.models.value(0, s("en-GB")))
            << country.key.toStdString();
}

// The query is trimmed and case-folded and matched against names and aliases. Names that start
// with it rank first, then names with a word starting with it, then names containing it anywhere.
// Equal matches keep table order, so "uk" finds en-GB by its alias before Ukraine. Locale keys
// themselves are not searched, so "en-gb" finds nothing.
TEST(VoiceTables, SearchRanksBeginningsThenWordsThenAnywhere) {
    const struct {
        const char* query;
        QStringList expected;
    } cases[] = {
        {"uk", list({"en-GB", "en-UA"})},
        {"  UK ", list({"en-GB", "en-UA"})},
        {"ire", list({"en-IE", "en-GB", "en-CI"})},
        {"gui", list({"en-GN", "en-GW", "en-GQ", "en-PG"})},
        {"korea", list({"en-KP", "en-KR"})},
        {"burma", list({"en-MM"})},
        {"leste", list({"en-TL"})},
        {"timor", list({"en-TL"})},
        {"bissau", list({"en-GW"})},
        {"Côte", list({"en-CI"})},
        {"türkiye", list({"en-TR"})},
        {"holy see", list({"en-VA"})},
        {"zzz", {}},
        {"en-gb", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(searchSpeechCountries(s(c.query)), c.expected) << c.query;
}

TEST(VoiceTables, SearchFindsAWordStartAfterAnEarlierMatchInsideAWord) {
    // "Central African Republic" has an "a" inside "Central" before the one that starts "African":
    // it ranks with the word starts, ahead of every name that merely contains an "a".
    const QStringList found = searchSpeechCountries(s("a"));
    // Comparing only the head of the results pins the rank order without fixing the long tail of
    // names that merely contain an "a".
    const QStringList firstTwo = list({"en-AF", "en-AL", "en-DZ", "en-AD", "en-AO", "en-AG", "en-AR",
                                       "en-AM", "en-AU", "en-AT", "en-AZ", "en-US", "en-BA", "en-CF",
                                       "en-ST", "en-SA", "en-ZA", "en-KN", "en-TT", "en-AE", "en-GB"});
    EXPECT_EQ(found.mid(0, firstTwo.size()), firstTwo);
    // A country that matches in several ways, such as by name and by alias, must still appear only
    // once.
    EXPECT_EQ(QSet<QString>(found.begin(), found.end()).size(), found.size()) << "each country once";
}

// A blank or whitespace-only query is not ranked: it returns every key in table order, United
// Kingdom first.
TEST(VoiceTables, BlankSearchListsEveryCountryInTableOrder) {
    QStringList all;
    for (const SpeechCountry& country : speechCountries())
        all << country.key;
    for (const char* blank : {"", "   ", "\t"})
        EXPECT_EQ(searchSpeechCountries(s(blank)), all) << '"' << blank << '"';
}

// Normalising lower-cases the tag and turns underscores into hyphens, keeping extension subtags;
// an empty tag stays empty.
TEST(VoiceTables, LocaleTagsNormaliseToOneSpelling) {
    const struct {
        const char* tag;
        const char* normal;
    } cases[] = {{"en_GB", "en-gb"},
                 {"EN_gb", "en-gb"},
                 {"en-GB", "en-gb"},
                 {"en-GB-u-sd-gbsct", "en-gb-u-sd-gbsct"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(normaliseLocaleTag(s(c.tag)), s(c.normal)) << c.tag;
}

} // namespace
