/*
 * Tests the speech engine catalogue and the voice consent record. Each engine id maps to an
 * optional provider, a user-facing label and a transcript source. Consent is read from a JSON map
 * of per-provider cloud agreement versions plus a recording agreement version. The tests feed
 * values built by `from` into `allows`, `without` and `cloudAgreed`. They check that malformed
 * entries are dropped on read, that an engine is allowed only when the stored versions are the
 * current ones it needs, and that dropping one provider leaves the rest intact.
 */
#include "domain/voice/VoiceConsent.h"
#include "domain/voice/SpeechEngine.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Dereferences the optional from byId without a check, so only the six known ids may be passed;
// any other id is undefined behaviour rather than a test failure.
SpeechEngine engine(const char* id) {
    return *SpeechEngine::byId(s(id));
}

TEST(SpeechEngine, KnowsEachEnginesProviderLabelAndSource) {
    struct Case {
        const char* id;
        std::optional<const char*> provider;
        const char* label;
        const char* source;
    };
    // On-device engines carry no provider (nullopt) and report "device"; every other engine names
    // a provider and reports "device_cloud".
    const Case cases[] = {
        {"ios_on_device", std::nullopt, "Your speech is turned into text on this device", "device"},
        {"web_on_device", std::nullopt, "Your speech is turned into text on this computer", "device"},
        {"android", "google", "Your speech is turned into text by Google", "device_cloud"},
        {"web_chrome", "google", "Your speech is turned into text by Google", "device_cloud"},
        {"web_edge", "microsoft", "Your speech is turned into text by Microsoft", "device_cloud"},
        {"web_other", "apple", "Your speech is turned into text by Apple", "device_cloud"},
    };
    // Asserting the count first means an engine added to the catalogue without a row here fails
    // the test instead of going unchecked.
    ASSERT_EQ(SpeechEngine::all().size(), 6);
    for (const Case& c : cases) {
        const SpeechEngine e = engine(c.id);
        // Converts the row's optional C string to optional<QString> so both sides have one type; a
        // row without a provider must compare equal to nullopt.
        EXPECT_EQ(e.provider(), c.provider ? std::optional<QString>(s(*c.provider)) : std::nullopt) << c.id;
        EXPECT_EQ(e.label(), s(c.label)) << c.id;
        EXPECT_EQ(e.transcriptSource(), s(c.source)) << c.id;
    }
    // Ids are matched case-sensitively: the upper-case spelling of a real id finds nothing.
    EXPECT_FALSE(SpeechEngine::byId(s("WEB_CHROME")));
    // Where two engines share a provider (android and web_chrome), forProvider returns the web
    // engine; an unknown provider gives an empty result.
    EXPECT_EQ(SpeechEngine::forProvider(s("google"))->id, s("web_chrome"));
    EXPECT_EQ(SpeechEngine::forProvider(s("microsoft"))->id, s("web_edge"));
    EXPECT_EQ(SpeechEngine::forProvider(s("apple"))->id, s("web_other"));
    EXPECT_FALSE(SpeechEngine::forProvider(s("amazon")));
}

TEST(VoiceConsent, ReadsOnlyWhatIsWellFormed) {
    // Only string values survive the read: the numeric and null entries are dropped, leaving a
    // one-entry cloud map.
    const VoiceConsent read = VoiceConsent::from(QJsonObject{{s("google"), s("cloud-speech-2026-11")},
                                                             {s("apple"), 3},
                                                             {s("microsoft"), QJsonValue()}},
                                                 s("voice-2026-11"));
    EXPECT_EQ(read.recordingVersion, s("voice-2026-11"));
    EXPECT_EQ(read.cloud, (QMap<QString, QString>{{s("google"), s("cloud-speech-2026-11")}}));

    // A missing, empty or non-string recording version all leave recordingVersion unset, so an
    // empty string never counts as an agreed version.
    for (const QJsonValue& version : {QJsonValue(), QJsonValue(s("")), QJsonValue(7)})
        EXPECT_FALSE(VoiceConsent::from(QJsonValue(), version).recordingVersion);
    // A cloud value that is not a JSON object yields an empty map rather than a failure.
    EXPECT_TRUE(VoiceConsent::from(QJsonValue(s("not a map")), QJsonValue()).cloud.isEmpty());
}

TEST(VoiceConsent, OnlyTheCurrentVersionsAllowAnEngine) {
    struct Case {
        const char* recording;
        const char* google;
        const char* engine;
        bool allowed;
    };
    // Rows are recording version, cloud version for one provider (empty means no entry), engine
    // and verdict. On-device engines need only the current recording version; cloud engines also
    // need the current cloud version for their own provider, so one provider's agreement never
    // covers another provider's engine.
    const Case cases[] = {
        {"voice-2026-11", "", "web_on_device", true},
        {"voice-2026-11", "", "web_chrome", false},
        {"voice-2026-11", "cloud-speech-2026-11", "web_chrome", true},
        {"voice-2026-11", "cloud-speech-2026-11", "android", true},
        {"voice-2026-11", "cloud-speech-2026-11", "web_edge", false},
        {"voice-2026-11", "cloud-speech-2025-01", "web_chrome", false},
        {"voice-2025-01", "cloud-speech-2026-11", "web_chrome", false},
        {"voice-2025-01", "", "web_on_device", false},
        {"", "cloud-speech-2026-11", "web_chrome", false},
    };
    for (const Case& c : cases) {
        QJsonObject cloud;
        // An empty string skips the insert, so "no cloud agreement" is an absent key, not an empty
        // value.
        if (*c.google)
            cloud.insert(s("google"), s(c.google));
        const VoiceConsent consent = VoiceConsent::from(cloud, s(c.recording));
        EXPECT_EQ(consent.allows(engine(c.engine)), c.allowed)
            << c.recording << " " << c.google << " " << c.engine;
    }
}

TEST(VoiceConsent, WithoutDropsOneProviderAndKeepsTheRest) {
    const VoiceConsent consent = VoiceConsent::from(
        QJsonObject{{s("google"), s("cloud-speech-2026-11")}, {s("apple"), s("cloud-speech-2026-11")}},
        s("voice-2026-11"));
    // without returns a new consent and leaves the original unchanged, which the later equality
    // checks depend on.
    const VoiceConsent less = consent.without(s("google"));
    EXPECT_FALSE(less.cloudAgreed(s("google")));
    EXPECT_TRUE(less.cloudAgreed(s("apple")));
    EXPECT_TRUE(less.voiceAgreed());
    // A null provider, or one with no agreement, makes without a no-op whose result equals the
    // original.
    EXPECT_EQ(consent.without(std::nullopt), consent);
    EXPECT_EQ(consent.without(s("microsoft")), consent);
    // A null provider is never agreed, even when agreements exist for others.
    EXPECT_FALSE(consent.cloudAgreed(std::nullopt));
}

} // namespace
