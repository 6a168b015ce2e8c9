#include "core/speech/SpokenAnswerController.h"
#include "tests/widget/practice/PracticeFixture.h"

#include <QJsonDocument>
#include <sqlite3.h>

namespace {

// A computer whose recogniser turns speech into text on the device: spoken answers are possible
// once the candidate consents. The recogniser, synthesiser and time are fakes; the server is real.
class SpokenAnswerTest : public PracticeFixture {
  protected:
    void SetUp() override {
        PracticeFixture::SetUp();
        if (HasFatalFailure())
            return;
        h.platform.recogniser.engine = s("web_on_device");
        voice = h.app->container().read(voiceRepositoryProvider);
    }

    void preferSpeaking(int thinkSeconds = 0) {
        test::await(voice->savePrefs(
            VoicePrefs{}.copyWith({.mode = AnswerMode::speak, .thinkSeconds = thinkSeconds})));
    }
    void consentInAdvance() {
        test::await(voice->recordConsent(true, VoiceConsent::recordingPurpose(),
                                         VoiceConsent::currentRecordingVersion(),
                                         SpeechEngine::byId(s("web_on_device"))));
    }
    DialogService& dialogs() { return *h.app->container().read(dialogServiceProvider); }

    std::shared_ptr<SpokenAnswerController> spoken() { return screen() ? screen()->spokenAnswer() : nullptr; }
    std::optional<VoicePhase> phase() {
        const auto c = spoken();
        return c ? std::optional(c->answer().phase()) : std::nullopt;
    }

    bool waitForStart() {
        return test::waitUntil([&] { return screen() && screen()->hasStarted() && !screen()->isSending(); },
                               15000);
    }

    // The interviewer reads the question to its end: the utterance after the first `before`.
    bool questionRead(qsizetype before = 0) {
        const QString question = screen()->questionText().value_or(QString());
        const auto reading = [&] {
            return h.platform.speech.spoken.size() > before && h.platform.speech.spoken.last() == question;
        };
        for (int i = 0; i < 20 && !reading(); ++i) {
            h.clock->advance(100ms);
            test::waitUntil(reading, 50);
        }
        if (!reading())
            return false;
        h.platform.speech.fireStart();
        h.platform.speech.fireCompletion();
        return test::waitUntil([&] { return phase() != VoicePhase::speakingQuestion; });
    }

    // Time passes until the recogniser is asked to listen for the `runs`th time.
    bool listening(int runs = 1) {
        const auto asked = [&] { return h.platform.recogniser.listens.size() >= runs; };
        for (int i = 0; i < 100 && !asked(); ++i) {
            h.clock->advance(100ms);
            test::waitUntil(asked, 20);
        }
        if (!asked())
            return false;
        h.platform.recogniser.status(s("listening"));
        return true;
    }

    // The answer reaches review; time moves on in case the recogniser has to be given up on.
    bool reviewing() {
        const auto checked = [&] { return screen() && screen()->transcript().has_value(); };
        for (int i = 0; i < 20 && !checked(); ++i) {
            test::waitUntil(checked, 50);
            h.clock->advance(500ms);
        }
        return test::waitUntil(checked, 2000);
    }

    // Says the words, then finishes: the recogniser gives them as the final result of the stop.
    void sayAndFinish(const QString& words) {
        h.platform.recogniser.result(words.left(words.size() / 2), false);
        h.platform.recogniser.finalOnStop = words;
        auto* finish = onPage<QPushButton>(s("finishButton"));
        ASSERT_TRUE(finish);
        test::click(finish);
    }

    // The voice facts the server stored with the latest answer.
    QJsonObject storedVoiceMeta() {
        const QString path = server->dataDir() + s("/panelwise.db");
        sqlite3* db = nullptr;
        QJsonObject out;
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT voice FROM interview_answers ORDER BY created_at DESC LIMIT 1",
                                   -1, &statement, nullptr) == SQLITE_OK &&
                sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_type(statement, 0) != SQLITE_NULL)
                out =
                    QJsonDocument::fromJson(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)))
                        .object();
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return out;
    }

    std::shared_ptr<VoiceRepository> voice;
};

TEST_F(SpokenAnswerTest, ASpokenAnswerIsConsentedToHeardCheckedAndSentWithHowItWasMade) {
    agreeInAdvance();
    preferSpeaking();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    // No consent yet: the screen types, and the stored choice is kept for when there is.
    EXPECT_EQ(screen()->answerMode(), AnswerMode::type);
    EXPECT_EQ(test::await(voice->load()).prefs.mode, AnswerMode::speak);
    EXPECT_TRUE(onPage<QPushButton>(s("modeSpeak"))->isEnabled());
    EXPECT_TRUE(onPage<QPushButton>(s("modeVoiceOnly"))->isEnabled());
    EXPECT_FALSE(onPage<QLabel>(s("voiceOnlyNote")));

    // Typed words lock the speaking modes; clearing them frees them again.
    type(s("I would"));
    EXPECT_FALSE(onPage<QPushButton>(s("modeSpeak"))->isEnabled());
    EXPECT_FALSE(onPage<QPushButton>(s("modeVoiceOnly"))->isEnabled());
    type(QString());
    ASSERT_TRUE(test::waitUntil([&] { return onPage<QPushButton>(s("modeSpeak"))->isEnabled(); }));

    const int asked = dialogs().asked();
    const qsizetype readBefore = h.platform.speech.spoken.size();
    dialogs().answerNextDialog(QDialog::Accepted);
    test::click(onPage<QPushButton>(s("modeSpeak")));
    ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }));
    EXPECT_EQ(dialogs().asked(), asked + 1);
    EXPECT_EQ(screen()->answerMode(), AnswerMode::speak);
    EXPECT_TRUE(test::await(voice->load()).consent.voiceAgreed());
    EXPECT_EQ(text(s("modeNote")).toStdString(),
              "Your speech is turned into text on this computer. Panelwise keeps no recording.");

    ASSERT_TRUE(questionRead(readBefore));
    ASSERT_TRUE(listening());
    EXPECT_EQ(h.platform.recogniser.listens.first().localeId, s("en_GB"));
    EXPECT_EQ(phase(), VoicePhase::recording);
    h.clock->advance(5s);
    sayAndFinish(s("I would assess the patient with an ABCDE approach and escalate to my consultant early."));
    ASSERT_TRUE(reviewing());
    auto* field = onPage<QPlainTextEdit>(s("answerField"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->toPlainText(),
              s("I would assess the patient with an ABCDE approach and escalate to my consultant early."));
    EXPECT_EQ(text(s("reviewNotice")),
              s("Check your answer. Correct any words that were misheard, then send it."));
    EXPECT_TRUE(onPage<QPushButton>(s("speakAgainButton")));

    // Corrected before sending: the server keeps how it was made, not the voice.
    type(field->toPlainText() + s(" I would document clearly."));
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_FALSE(screen()->exchanges().isEmpty());
    EXPECT_TRUE(screen()->exchanges().last().spoken);
    const QJsonObject meta = storedVoiceMeta();
    EXPECT_EQ(meta.value(s("stt_engine")).toString(), s("web_on_device"));
    EXPECT_EQ(meta.value(s("transcript_source")).toString(), s("device"));
    EXPECT_EQ(meta.value(s("stt_locale")).toString(), s("en-GB"));
    EXPECT_TRUE(meta.value(s("transcript_edited")).toBool());
    EXPECT_EQ(meta.value(s("answer_seconds")).toInt(), 5);
    EXPECT_EQ(meta.value(s("question_replays")).toInt(), 0);

    // The follow-up is answered by voice too, without asking again.
    ASSERT_TRUE(screen()->isFollowUp());
    ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }));
    EXPECT_EQ(dialogs().asked(), asked + 1);
    EXPECT_EQ(test::unnamedControls(h.page()), QStringList());
}

TEST_F(SpokenAnswerTest, AWithdrawalElsewhereRefusesTheSpokenAnswerUntilConsentIsGivenAgain) {
    agreeInAdvance();
    preferSpeaking();
    consentInAdvance();
    openPractice();
    ASSERT_TRUE(waitForStart());
    ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }));
    ASSERT_TRUE(questionRead());
    ASSERT_TRUE(listening());
    sayAndFinish(s(kAnswer));
    ASSERT_TRUE(reviewing());

    // Withdrawn from another device: this screen still believes it holds the consent.
    test::await(voice->withdrawVoice());
    EXPECT_TRUE(screen()->voiceConsent().voiceAgreed());
    const int asked = dialogs().asked();
    dialogs().answerNextDialog(QDialog::Accepted);
    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(
        test::waitUntil([&] { return h.message() == s("Thank you. Send your answer again when ready."); }));
    EXPECT_EQ(dialogs().asked(), asked + 1);
    EXPECT_TRUE(screen()->exchanges().isEmpty());
    EXPECT_EQ(screen()->answerText(), s(kAnswer));
    EXPECT_TRUE(test::await(voice->load()).consent.voiceAgreed());

    test::click(onPage<QPushButton>(s("submitButton")));
    ASSERT_TRUE(waitUntilSent());
    ASSERT_FALSE(screen()->exchanges().isEmpty());
    EXPECT_FALSE(storedVoiceMeta().value(s("transcript_edited")).toBool());
}

TEST_F(SpokenAnswerTest, SwitchingToTypingDropsAnEmptySpokenAnswerAndChecksOneWithWords) {
    for (const bool heard : {false, true}) {
        agreeInAdvance();
        preferSpeaking();
        consentInAdvance();
        const qsizetype readBefore = h.platform.speech.spoken.size();
        openPractice();
        ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }, 15000));
        ASSERT_TRUE(questionRead(readBefore));
        ASSERT_TRUE(listening(heard ? 2 : 1));
        if (heard)
            h.platform.recogniser.result(s("My first priority"), false);
        h.platform.recogniser.finalOnStop.reset();
        test::click(onPage<QPushButton>(s("modeType")));
        ASSERT_TRUE(test::waitUntil([&] { return screen()->answerMode() == AnswerMode::type; }));
        if (heard) {
            ASSERT_TRUE(reviewing());
            EXPECT_EQ(screen()->answerText(), s("My first priority"));
        } else {
            EXPECT_FALSE(spoken());
            ASSERT_TRUE(onPage<QPlainTextEdit>(s("answerField")));
            EXPECT_TRUE(screen()->answerText().isEmpty());
        }
        EXPECT_TRUE(
            test::waitUntil([&] { return test::await(voice->load()).prefs.mode == AnswerMode::type; }));
    }
}

TEST_F(SpokenAnswerTest, NothingHeardCannotBeSentAndADismissedConsentChangesNothing) {
    agreeInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    dialogs().answerNextDialog(QDialog::Rejected);
    test::click(onPage<QPushButton>(s("modeSpeak")));
    ASSERT_TRUE(test::waitUntil([&] { return dialogs().asked() > 0; }));
    QTest::qWait(20);
    EXPECT_EQ(screen()->answerMode(), AnswerMode::type);
    EXPECT_FALSE(spoken());
    EXPECT_TRUE(onPage<QPushButton>(s("modeType"))->isChecked());
    EXPECT_FALSE(test::await(voice->load()).consent.voiceAgreed());

    const qsizetype readBefore = h.platform.speech.spoken.size();
    dialogs().answerNextDialog(QDialog::Accepted);
    test::click(onPage<QPushButton>(s("modeSpeak")));
    ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }));
    ASSERT_TRUE(questionRead(readBefore));
    ASSERT_TRUE(test::waitUntil([&] { return phase() == VoicePhase::thinking; }));
    h.clock->advance(16s); // the default thinking time
    ASSERT_TRUE(listening());
    h.platform.recogniser.finalOnStop.reset();
    test::click(onPage<QPushButton>(s("finishButton")));
    ASSERT_TRUE(reviewing());
    EXPECT_EQ(text(s("reviewNotice")), s("Nothing was heard. Speak again, or type your answer."));
    EXPECT_FALSE(onPage<QPushButton>(s("submitButton"))->isEnabled());
}

TEST_F(SpokenAnswerTest, OptionsAndTheLeaveDialogPauseTheAnswerAndClosingThemResumesIt) {
    agreeInAdvance();
    preferSpeaking();
    consentInAdvance();
    openPractice();
    ASSERT_TRUE(test::waitUntil([&] { return spoken() != nullptr; }, 15000));
    ASSERT_TRUE(questionRead());
    ASSERT_TRUE(listening());
    h.platform.recogniser.result(s("I would"), false);

    const int runs = static_cast<int>(h.platform.recogniser.listens.size());
    test::click(onPage<QWidget>(s("voiceOptionsButton")));
    QWidget* sheet = nullptr;
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shown(s("voiceOptionsSheet"))) != nullptr; }));
    EXPECT_EQ(phase(), VoicePhase::paused);
    EXPECT_EQ(spoken()->answer().pauseCause(), PauseCause::dialog);
    EXPECT_EQ(screen()->holdCount(), 1);
    sheet->close();
    ASSERT_TRUE(test::waitUntil([&] { return screen()->holdCount() == 0; }));
    EXPECT_EQ(phase(), VoicePhase::recording);
    ASSERT_TRUE(listening(runs + 1));
    EXPECT_EQ(spoken()->answer().transcript(), s("I would"));

    // Withdrawing from the options while words were heard sends them to review, typed from now.
    h.platform.recogniser.result(s("I would escalate"), false);
    test::click(onPage<QWidget>(s("voiceOptionsButton")));
    ASSERT_TRUE(test::waitUntil([&] { return (sheet = shown(s("voiceOptionsSheet"))) != nullptr; }));
    test::click(sheet->findChild<QPushButton*>(s("withdrawVoiceButton")));
    ASSERT_TRUE(reviewing());
    EXPECT_EQ(screen()->answerMode(), AnswerMode::type);
    EXPECT_EQ(screen()->answerText(), s("I would I would escalate"));
}

TEST_F(SpokenAnswerTest, WithoutAnEngineAStoredSpeakingChoiceOpensTypingAndIsKept) {
    h.platform.recogniser.engine.reset();
    agreeInAdvance();
    preferSpeaking();
    consentInAdvance();
    openPractice();
    ASSERT_TRUE(waitForQuestion());
    EXPECT_EQ(screen()->answerMode(), AnswerMode::type);
    EXPECT_FALSE(spoken());
    EXPECT_FALSE(onPage<QPushButton>(s("modeSpeak"))->isEnabled());
    EXPECT_EQ(text(s("modeNote")), s("Speaking is not available here."));
    EXPECT_EQ(test::await(voice->load()).prefs.mode, AnswerMode::speak);
}

} // namespace
