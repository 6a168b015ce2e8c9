/*
 * Checks the user-facing speech texts that VoiceText builds: speed labels, the about-voice
 * paragraph, the cloud paragraph with its consent tick, and country list entries. Each test
 * compares the generated text with literal strings or with strings built from shared fragments and
 * the speech tables (engines, countries, model names), so any wording change in VoiceText must be
 * matched here. Table-driven cases stream their input with each failure so the failing row can be
 * identified.
 */
#include "components/voice/VoiceText.h"
#include "domain/voice/VoiceTables.h"

#include <gtest/gtest.h>

namespace {

// Decodes as UTF-8 so expected strings holding the multiplication sign compare equal to what
// VoiceText returns.
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Dereferences the lookup result without checking it, so every id passed here must exist in the
// engine table.
SpeechEngine engine(const char* id) {
    return *SpeechEngine::byId(QString::fromLatin1(id));
}

// One row pairs a rate with its expected short label and its spoken form.
struct SpeedCase {
    double rate;
    const char* label;
    const char* spoken;
};

TEST(VoiceText, SpeedIsNormalWithinAWhiskerOfOneAndOtherwiseTheRateToOneDecimal) {
    // Rates from 0.96 to 1.05 all give Normal; 1.1 and 0.9 do not, so the Normal band lies within
    // 0.05 of one. The 1.2000001 row shows the rate is rounded to one decimal, giving "1.2×" with
    // no float residue.
    const SpeedCase cases[] = {
        {1.0, "Normal", "Normal"},  {1.04, "Normal", "Normal"}, {0.96, "Normal", "Normal"},
        {1.05, "Normal", "Normal"}, {1.3, "1.3×", "1.3 times"}, {0.7, "0.7×", "0.7 times"},
        {1.1, "1.1×", "1.1 times"}, {0.9, "0.9×", "0.9 times"}, {1.2000001, "1.2×", "1.2 times"},
    };
    for (const SpeedCase& c : cases) {
        EXPECT_EQ(VoiceText::speedLabel(c.rate), s(c.label)) << c.rate;
        EXPECT_EQ(VoiceText::speedSpoken(c.rate), s(c.spoken)) << c.rate;
    }
}

// Opens the about text in every case, whatever the engine or flags.
const char* kFirst =
    "Voices come from your device or browser, so the accents offered depend on what is installed.";
// Added after a single space, and only when the statuses flag is true.
const char* kStatuses = "In this browser, a choice marked \"on this computer\" is turned into text on the "
                        "computer itself, so your "
                        "voice never leaves it. Each speech model needs a one-off download of about 60 MB. "
                        "Otherwise the browser's own "
                        "speech service is used, which needs your consent first.";
// Follows the engine label directly, since it starts with a full stop; it has no closing stop, so
// each expectation adds either "." or ": for <country>, <model>.".
const char* kEngineMiddle = ". Panelwise keeps no recording, and only the text you send is saved. A pause "
                            "does not end your answer: you "
                            "decide when it is finished. For your accent, choose the country your English "
                            "comes from. Where it has no "
                            "English speech model of its own here, the nearest one is used";

// A nullopt engine is the no-engine case; expected is built at run time from fragments and table
// lookups, so it is a QString rather than a literal.
struct AboutCase {
    std::optional<SpeechEngine> engine;
    const char* country;
    const char* model;
    bool statuses;
    QString expected;
};

TEST(VoiceText, AboutVoicePracticeGrowsWithTheEngineTheCountryAndTheStatuses) {
    const QString first = s(kFirst);
    const QString middle = s(kEngineMiddle);
    // Trace for en-FR on web_on_device: kFirst, a space, the engine label, the middle, ": for
    // France, ", the en-GB model name, ".", a space, then kStatuses. With no engine, en-NG on the
    // en-GB model still gives kFirst alone.
    const AboutCase cases[] = {
        // The desktop: no engine, no statuses.
        {std::nullopt, "en-GB", "en-GB", false, first},
        {std::nullopt, "en-NG", "en-GB", false, first},
        {std::nullopt, "en-GB", "en-GB", true, first + s(" ") + s(kStatuses)},
        // A country with its own model names no nearest one.
        {engine("web_chrome"), "en-GB", "en-GB", false,
         first + s(" ") + engine("web_chrome").label() + middle + s(".")},
        // A country listening with another country's model names that model.
        {engine("web_on_device"), "en-FR", "en-GB", true,
         first + s(" ") + engine("web_on_device").label() + middle + s(": for France, ") +
             speechModelName(s("en-GB")) + s(".") + s(" ") + s(kStatuses)},
        // An unknown key is not named.
        {engine("android"), "en-ZZ", "en-GB", false,
         first + s(" ") + engine("android").label() + middle + s(".")},
    };
    for (const AboutCase& c : cases)
        EXPECT_EQ(VoiceText::aboutVoicePractice(c.engine, s(c.country), s(c.model), c.statuses), c.expected)
            << c.country << " " << (c.engine ? c.engine->id.toStdString() : "none");
}

TEST(VoiceText, TheAboutTextNamesTheUsersCountryAndItsNearestModel) {
    // Every country of the table without a model of its own: its name and the model's name appear.
    const SpeechEngine chrome = engine("web_chrome");
    int checked = 0;
    // Skips any country whose model lookup returns its own key, leaving only countries served by
    // another country's model.
    for (const SpeechCountry& country : speechCountries()) {
        const QString model = speechModelFor(country.key, std::nullopt);
        if (model == country.key)
            continue;
        ++checked;
        const QString text = VoiceText::aboutVoicePractice(chrome, country.key, model, false);
        EXPECT_TRUE(text.endsWith(s(": for ") + country.name + s(", ") + speechModelName(model) + s(".")))
            << text.toStdString();
    }
    // Guards against the loop passing vacuously if the tables change so few countries need a
    // nearest model.
    EXPECT_GT(checked, 100);
}

struct CloudCase {
    const char* engine;
    bool offer;
    const char* expected;
};

TEST(VoiceText, TheCloudParagraphOpensWithWhereTheSpeechIsHeard) {
    // Android text is the same whether or not the download is offered; web_edge with the offer
    // opens "Without the download"; both on-device engines give an empty string.
    const CloudCase cases[] = {
        {"android", false,
         "On this phone, Google's speech service turns your speech into text. It can do this on Google's own "
         "servers, "
         "which may be outside the UK. Google receives your voice while you speak, under its own privacy "
         "terms. "
         "Panelwise never receives the audio."},
        {"android", true,
         "On this phone, Google's speech service turns your speech into text. It can do this on Google's own "
         "servers, "
         "which may be outside the UK. Google receives your voice while you speak, under its own privacy "
         "terms. "
         "Panelwise never receives the audio."},
        {"web_chrome", false,
         "In this browser, Google turns your speech into text on its own servers, which may be outside the "
         "UK. Google "
         "receives your voice while you speak, under its own privacy terms. Panelwise never receives the "
         "audio."},
        {"web_edge", true,
         "Without the download, Microsoft turns your speech into text on its own servers, which may be "
         "outside the UK. "
         "Microsoft receives your voice while you speak, under its own privacy terms. Panelwise never "
         "receives the "
         "audio."},
        {"web_other", false,
         "In this browser, Apple turns your speech into text on its own servers, which may be outside the "
         "UK. Apple "
         "receives your voice while you speak, under its own privacy terms. Panelwise never receives the "
         "audio."},
        {"web_on_device", false, ""},
        {"ios_on_device", true, ""},
    };
    for (const CloudCase& c : cases)
        EXPECT_EQ(VoiceText::cloudText(engine(c.engine), c.offer), s(c.expected)) << c.engine;
    // A provider engine that is neither a browser's nor the phone's is "On this device".
    const SpeechEngine other{QStringLiteral("desktop_cloud"), QStringLiteral("Acme")};
    EXPECT_TRUE(VoiceText::cloudText(other, false).startsWith(s("On this device, Acme turns")));
    // The tick sentence names the engine's provider, Microsoft here.
    EXPECT_EQ(VoiceText::cloudTick(engine("web_edge")),
              s("I agree to Microsoft turning my speech into text"));
}

TEST(VoiceText, ACountryEntryIsItsNameOrItsKeyAndMarksAModelOnTheComputer) {
    EXPECT_EQ(VoiceText::countryItem(s("en-GB"), false), speechCountry(s("en-GB"))->name);
    EXPECT_EQ(VoiceText::countryItem(s("en-GB"), true),
              speechCountry(s("en-GB"))->name + s(", on this computer"));
    // A key missing from the country table is shown as the key itself.
    EXPECT_EQ(VoiceText::countryItem(s("en-ZZ"), false), s("en-ZZ"));
}

} // namespace
