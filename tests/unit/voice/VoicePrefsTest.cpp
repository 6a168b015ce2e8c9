/*
 * Tests how voice preferences are read from and written to a stored JSON object. fromJson accepts
 * no object, an empty one or null fields and falls back to the default field by field. Values of
 * the right type that are out of range or unknown are clamped or fall back, while values of the
 * wrong JSON type throw ReadError. toJson writes six keys with the rate rounded to two decimals,
 * and a store-then-read round trip must return equal prefs; copyWith builds each expected value by
 * overriding only named fields.
 */
#include "domain/voice/VoicePrefs.h"
#include "domain/common/JsonRead.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Fails the current test on a syntax error but still returns, giving an empty object, so later
// checks run and report too.
QJsonObject json(const char* text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    return document.object();
}
QString s(const char* text) {
    return QString::fromUtf8(text);
}

// The values every missing, null or rejected field falls back to.
void expectDefaults(const VoicePrefs& prefs) {
    EXPECT_EQ(prefs.mode, AnswerMode::type);
    EXPECT_EQ(prefs.accent, s("uk"));
    EXPECT_EQ(prefs.rate, 1.0);
    EXPECT_TRUE(prefs.readAloud);
    EXPECT_EQ(prefs.thinkSeconds, 15);
    EXPECT_EQ(prefs.speechLocale, s("en-GB"));
}

TEST(VoicePrefs, NoneAnEmptyObjectAndNullsAllGiveTheDefaults) {
    expectDefaults(VoicePrefs{});
    expectDefaults(VoicePrefs::fromJson(std::nullopt));
    expectDefaults(VoicePrefs::fromJson(QJsonObject{}));
    expectDefaults(VoicePrefs::fromJson(json(
        R"({"mode":null,"accent":null,"rate":null,"read_aloud":null,"think_seconds":null,"speech_locale":null})")));
}

TEST(VoicePrefs, ReadsEachFieldWithItsRule) {
    struct Case {
        const char* stored;
        VoicePrefs expected;
    };
    // Every expected value starts from the defaults, so each row shows only the field its stored
    // JSON should change.
    const VoicePrefs d;
    // Rate is clamped to 0.7–1.3 with the bounds kept (2 reads as 1.3, 0.1 as 0.7). Think time is
    // truncated (30.9 gives 30) and kept for values such as 0 and 60, while 20, negatives and
    // 1e300 give the default. A locale must be an exact country-table key, so en-XK stays while
    // en-ZZ, en_GB and en-fr fall back. Mode and accent names match case-sensitively, and a
    // numeric mode falls back instead of throwing.
    const Case cases[] = {
        {R"({"rate":2})", d.copyWith({.rate = 1.3})},
        {R"({"rate":0.1})", d.copyWith({.rate = 0.7})},
        {R"({"rate":0.72})", d.copyWith({.rate = 0.72})},
        {R"({"rate":1.3})", d.copyWith({.rate = 1.3})},
        {R"({"think_seconds":20})", d},
        {R"({"think_seconds":30.9})", d.copyWith({.thinkSeconds = 30})},
        {R"({"think_seconds":0})", d.copyWith({.thinkSeconds = 0})},
        {R"({"think_seconds":60})", d.copyWith({.thinkSeconds = 60})},
        {R"({"think_seconds":-15})", d},
        {R"({"think_seconds":1e300})", d},
        {R"({"speech_locale":"en-FR"})", d.copyWith({.speechLocale = s("en-FR")})},
        {R"({"speech_locale":"en-XK"})", d.copyWith({.speechLocale = s("en-XK")})},
        {R"({"speech_locale":"en-ZZ"})", d},
        {R"({"speech_locale":"en_GB"})", d},
        {R"({"speech_locale":"en-fr"})", d},
        {R"({"speech_locale":"FR"})", d},
        {R"({"mode":"voiceOnly"})", d.copyWith({.mode = AnswerMode::voiceOnly})},
        {R"({"mode":"speak"})", d.copyWith({.mode = AnswerMode::speak})},
        {R"({"mode":"Speak"})", d},
        {R"({"mode":"talk"})", d},
        {R"({"mode":2})", d},
        {R"({"accent":"irish"})", d.copyWith({.accent = s("irish")})},
        {R"({"accent":"UK"})", d},
        {R"({"accent":"martian"})", d},
        {R"({"read_aloud":false})", d.copyWith({.readAloud = false})},
        {R"({"read_aloud":true})", d},
        {R"({"mode":"speak","accent":"scottish","rate":0.85,"read_aloud":false,"think_seconds":60,"speech_locale":"en-NG"})",
         VoicePrefs{AnswerMode::speak, s("scottish"), 0.85, false, 60, s("en-NG")}},
    };
    for (const Case& c : cases) {
        // Labels any failure with the stored JSON, since a failed comparison of two VoicePrefs
        // does not say which row it came from.
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(VoicePrefs::fromJson(json(c.stored)), c.expected);
    }
}

TEST(VoicePrefs, AValueOfTheWrongTypeFailsTheRead) {
    // Unlike an unknown value, a value of the wrong JSON type (a string for a number, a number or
    // container for a string, a string or number for a bool) makes fromJson throw instead of
    // falling back.
    const char* broken[] = {
        R"({"rate":"1.0"})",         R"({"rate":true})",        R"({"think_seconds":"30"})",
        R"({"think_seconds":[30]})", R"({"speech_locale":44})", R"({"speech_locale":{}})",
        R"({"accent":1})",           R"({"accent":["uk"]})",    R"({"read_aloud":"yes"})",
        R"({"read_aloud":1})",
    };
    for (const char* stored : broken)
        EXPECT_THROW(VoicePrefs::fromJson(json(stored)), ReadError) << stored;
}

TEST(VoicePrefs, StoredFormHasExactlySixKeysAndATwoDecimalRate) {
    // 0.7000001 is inside the allowed range, so this shows write-side rounding rather than
    // read-side clamping.
    const VoicePrefs prefs{AnswerMode::voiceOnly, s("hong_kong"), 0.7000001, false, 0, s("en-HK")};
    const QJsonObject stored = prefs.toJson();
    EXPECT_EQ(stored, json(R"({"mode":"voiceOnly","accent":"hong_kong","rate":0.7,"read_aloud":false,
                               "think_seconds":0,"speech_locale":"en-HK"})"));

    const struct {
        double rate;
        double stored;
    } rates[] = {{0.72, 0.72}, {0.7000001, 0.7}, {1.0, 1.0}, {1.255, 1.25}, {1.256, 1.26}, {1.3, 1.3}};
    for (const auto& r : rates)
        EXPECT_EQ(VoicePrefs{}.copyWith({.rate = r.rate}).toJson().value(s("rate")).toDouble(), r.stored)
            << r.rate;
}

TEST(VoicePrefs, EveryModeSurvivesAStoreAndRead) {
    for (const AnswerMode mode : {AnswerMode::type, AnswerMode::speak, AnswerMode::voiceOnly}) {
        const VoicePrefs prefs = VoicePrefs{}.copyWith({.mode = mode,
                                                        .accent = s("new_zealand"),
                                                        .rate = 0.72,
                                                        .readAloud = false,
                                                        .thinkSeconds = 30,
                                                        .speechLocale = s("en-NZ")});
        // Sends the JSON through text and back, so the round trip also covers number formatting
        // and not only the in-memory object.
        const QJsonObject stored = QJsonDocument::fromJson(QJsonDocument(prefs.toJson()).toJson()).object();
        EXPECT_EQ(VoicePrefs::fromJson(stored), prefs) << answerModeName(mode).toStdString();
    }
    EXPECT_EQ(answerModeName(AnswerMode::type), s("type"));
    EXPECT_EQ(answerModeName(AnswerMode::speak), s("speak"));
    EXPECT_EQ(answerModeName(AnswerMode::voiceOnly), s("voiceOnly"));
    // Name lookup is case-sensitive and falls back to type for an unknown or null name rather than
    // failing.
    EXPECT_EQ(answerModeFromName(s("voiceonly")), AnswerMode::type);
    EXPECT_EQ(answerModeFromName(QString()), AnswerMode::type);
}

TEST(VoicePrefs, CopyWithChangesOnlyTheNamedFields) {
    const VoicePrefs base{AnswerMode::speak, s("irish"), 1.1, false, 30, s("en-IE")};
    // Empty Changes leaves every field as it was.
    EXPECT_EQ(base.copyWith({}), base);
    struct Case {
        VoicePrefs::Changes changes;
        VoicePrefs expected;
    };
    // Each row sets one field. readAloud true over false and thinkSeconds 0 show that a set field
    // is applied even when its value looks empty, while every unset field is kept.
    const Case cases[] = {
        {{.mode = AnswerMode::type}, {AnswerMode::type, s("irish"), 1.1, false, 30, s("en-IE")}},
        {{.accent = s("us")}, {AnswerMode::speak, s("us"), 1.1, false, 30, s("en-IE")}},
        {{.rate = 0.9}, {AnswerMode::speak, s("irish"), 0.9, false, 30, s("en-IE")}},
        {{.readAloud = true}, {AnswerMode::speak, s("irish"), 1.1, true, 30, s("en-IE")}},
        {{.thinkSeconds = 0}, {AnswerMode::speak, s("irish"), 1.1, false, 0, s("en-IE")}},
        {{.speechLocale = s("en-KE")}, {AnswerMode::speak, s("irish"), 1.1, false, 30, s("en-KE")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base.copyWith(c.changes), c.expected);
}

} // namespace
