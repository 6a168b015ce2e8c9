/*
 * Checks the sheet that asks for consent before an answer is given by voice. It covers which boxes
 * and texts appear for an on-device or a cloud engine, and how the boxes start from the agreement
 * versions already on record. It also covers when Continue is enabled, and what askVoiceConsent
 * returns for Continue, "Not now", Escape, Enter or a DialogService answer set in advance. Model
 * downloads are simulated with ManualDownload. offerFor wraps it in an OnDeviceOffer whose task
 * sleeps on a shared QObject until finish stores an outcome and changes that object's name. In
 * every case here, the first field of VoiceConsentAnswer is true only when the engine needs the
 * cloud box, and the second follows the microphone box.
 */
#include "components/voice/VoiceConsentSheet.h"
#include "core/theme/DialogService.h"
#include "tests/support/Accessibility.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// byId returns an optional that is dereferenced unchecked, so only ids the engine table knows may
// be passed.
SpeechEngine engine(const char* id) {
    return *SpeechEngine::byId(QString::fromLatin1(id));
}

// The cloud map is keyed by provider, each holding the cloud agreement version on record for that
// provider.
VoiceConsent consentWith(std::optional<QString> recording, QMap<QString, QString> cloud = {}) {
    VoiceConsent c;
    c.recordingVersion = std::move(recording);
    c.cloud = std::move(cloud);
    return c;
}

template <typename T> T* find(QWidget* sheet, const char* name) {
    return sheet->findChild<T*>(QString::fromLatin1(name));
}

// Unlike a bare findChild, this returns false for a missing widget as well as a hidden one, so it
// can be used for parts the sheet may not create.
bool shown(QWidget* sheet, const char* name) {
    QWidget* w = sheet->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(sheet);
}

// A download the test finishes by hand, so the sheet can be seen while it runs.
struct ManualDownload {
    // Both values are shared so the lambda and the suspended task keep them alive independently of
    // this struct. The outcome stays empty until finish sets it.
    std::shared_ptr<QObject> trigger = std::make_shared<QObject>();
    std::shared_ptr<std::optional<bool>> outcome = std::make_shared<std::optional<bool>>();
    // This counts how many times the sheet has started the download through the offer.
    int started = 0;
};

// An outcome that is already set completes the task without waiting. Otherwise each
// objectNameChanged wakes the loop to check again. A false outcome is thrown, so the sheet sees
// the task fail rather than return false.
QCoro::Task<bool> waitForOutcome(std::shared_ptr<QObject> trigger,
                                 std::shared_ptr<std::optional<bool>> outcome) {
    while (!outcome->has_value())
        co_await qCoro(trigger.get(), &QObject::objectNameChanged);
    if (!**outcome)
        throw std::runtime_error("download failed");
    co_return true;
}

OnDeviceOffer offerFor(ManualDownload& d) {
    // The lambda keeps a reference to d, so the ManualDownload must outlive any sheet that can
    // still start the download.
    return OnDeviceOffer{s("British"), [&d, trigger = d.trigger, outcome = d.outcome] {
                             ++d.started;
                             return waitForOutcome(trigger, outcome);
                         }};
}

// Qt emits objectNameChanged only when the name actually changes. Consecutive finish calls
// therefore wake the waiting task only if their outcomes differ, as they do in these tests.
void finish(ManualDownload& d, bool ok) {
    *d.outcome = ok;
    d.trigger->setObjectName(ok ? s("ok") : s("failed"));
    // The waiting download resumes from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(VoiceConsentSheet, AnOnDeviceEngineNeedsOnlyTheMicrophoneBox) {
    QWidget host;
    // The on-device engine keeps speech on the computer, so no cloud text or box is shown and only
    // the microphone box gates Continue.
    VoiceConsentSheet sheet(consentWith(std::nullopt), engine("web_on_device"), std::nullopt, &host);
    EXPECT_FALSE(shown(&sheet, "consentCloudText"));
    EXPECT_FALSE(shown(&sheet, "consentCloudBox"));
    EXPECT_TRUE(shown(&sheet, "consentDeviceLine"));
    EXPECT_EQ(find<QLabel>(&sheet, "consentDeviceLine")->text(),
              s("Your speech is turned into text on this computer, so your voice never leaves it."));
    auto* voice = find<QCheckBox>(&sheet, "consentVoiceBox");
    auto* next = find<QPushButton>(&sheet, "consentContinueButton");
    EXPECT_FALSE(voice->isChecked());
    EXPECT_FALSE(next->isEnabled());
    voice->click();
    EXPECT_TRUE(next->isEnabled());
    // The accessibility helper must report no controls at all, whatever state the sheet is in.
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());
    next->click();
    // After Continue the sheet holds a set result. The cloud field is false because this engine
    // needs no cloud agreement.
    ASSERT_TRUE(sheet.result()->has_value());
    EXPECT_EQ(**sheet.result(), (VoiceConsentAnswer{false, true}));
}

struct StartCase {
    const char* engine;
    std::optional<const char*> recording;
    QMap<QString, QString> cloud;
    bool voiceTicked;
    bool cloudTicked;
};

// A box starts ticked only when the version on record equals the current one. For the cloud box,
// only the entry under this engine's own provider key counts. Continue starts enabled only when
// both boxes start ticked.
TEST(VoiceConsentSheet, TheBoxesStartFromTheCurrentVersionsOnRecord) {
    const QString rec = VoiceConsent::currentRecordingVersion();
    const QString cl = VoiceConsent::currentCloudVersion();
    const StartCase cases[] = {
        {"web_chrome", std::nullopt, {}, false, false},
        {"web_chrome", "voice-2026-11", {}, true, false},
        {"web_chrome", "voice-2025-01", {}, false, false},
        {"web_chrome", "voice-2026-11", {{s("google"), cl}}, true, true},
        {"web_chrome", "voice-2026-11", {{s("google"), s("cloud-speech-2025-01")}}, true, false},
        // Another provider's agreement does not count for this engine.
        {"web_edge", "voice-2026-11", {{s("google"), cl}}, true, false},
        {"web_edge", std::nullopt, {{s("microsoft"), cl}}, false, true},
    };
    for (const StartCase& c : cases) {
        VoiceConsentSheet sheet(
            consentWith(c.recording ? std::optional<QString>(s(*c.recording)) : std::nullopt, c.cloud),
            engine(c.engine), std::nullopt);
        EXPECT_EQ(find<QCheckBox>(&sheet, "consentVoiceBox")->isChecked(), c.voiceTicked) << c.engine;
        EXPECT_EQ(find<QCheckBox>(&sheet, "consentCloudBox")->isChecked(), c.cloudTicked) << c.engine;
        EXPECT_EQ(find<QPushButton>(&sheet, "consentContinueButton")->isEnabled(),
                  c.voiceTicked && c.cloudTicked);
    }
    (void)rec;
}

TEST(VoiceConsentSheet, ACloudEngineWaitsForTheCloudBoxAndReturnsIt) {
    QWidget host;
    // With the current recording version on record the microphone box starts ticked. Continue
    // therefore waits only for the cloud box.
    VoiceConsentSheet sheet(consentWith(VoiceConsent::currentRecordingVersion()), engine("web_edge"),
                            std::nullopt, &host);
    EXPECT_FALSE(shown(&sheet, "consentDeviceLine"));
    EXPECT_TRUE(shown(&sheet, "consentCloudText"));
    EXPECT_FALSE(shown(&sheet, "consentOffer"));
    EXPECT_TRUE(
        find<QLabel>(&sheet, "consentCloudText")->text().startsWith(s("In this browser, Microsoft turns")));
    auto* cloud = find<QCheckBox>(&sheet, "consentCloudBox");
    EXPECT_EQ(cloud->text(), s("I agree to Microsoft turning my speech into text"));
    auto* next = find<QPushButton>(&sheet, "consentContinueButton");
    EXPECT_TRUE(find<QCheckBox>(&sheet, "consentVoiceBox")->isChecked());
    EXPECT_FALSE(next->isEnabled());
    cloud->click();
    EXPECT_TRUE(next->isEnabled());
    // Unticking either box disables Continue again, so both must stay ticked to go on.
    find<QCheckBox>(&sheet, "consentVoiceBox")->click();
    EXPECT_FALSE(next->isEnabled());
    find<QCheckBox>(&sheet, "consentVoiceBox")->click();
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());
    next->click();
    // value_or uses an answer different from the expected one, so an empty result fails the
    // comparison.
    EXPECT_EQ(sheet.result()->value_or(VoiceConsentAnswer{false, false}), (VoiceConsentAnswer{true, true}));
}

TEST(VoiceConsentSheet, TypingInsteadOrEscapeGivesNone) {
    auto dialogs = std::make_shared<DialogService>();
    QWidget host;
    host.resize(800, 600);
    host.show();
    for (const bool escape : {false, true}) {
        // askVoiceConsent shows the sheet as a child of host, which is why findChild can reach it
        // while the task is still pending.
        auto task = askVoiceConsent(dialogs, &host, consentWith(VoiceConsent::currentRecordingVersion()),
                                    engine("web_on_device"));
        auto* sheet = host.findChild<VoiceConsentSheet*>();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(sheet->isVisible());
        if (escape)
            QTest::keyClick(sheet, Qt::Key_Escape);
        else
            find<QPushButton>(sheet, "consentNotNowButton")->click();
        EXPECT_EQ(test::await(std::move(task)), std::nullopt) << escape;
        // Deleting the closed sheet now ensures that findChild in the next round finds the new
        // sheet and not the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(VoiceConsentSheet, EnterContinuesOnceTheBoxesAreTicked) {
    auto dialogs = std::make_shared<DialogService>();
    QWidget host;
    host.resize(800, 600);
    host.show();
    auto task = askVoiceConsent(dialogs, &host, consentWith(std::nullopt), engine("web_chrome"));
    auto* sheet = host.findChild<VoiceConsentSheet*>();
    ASSERT_NE(sheet, nullptr);
    auto* voice = find<QCheckBox>(sheet, "consentVoiceBox");
    voice->setFocus();
    // Space toggles the focused box, like a user ticking it from the keyboard.
    QTest::keyClick(voice, Qt::Key_Space);
    EXPECT_TRUE(voice->isChecked());
    // Return is ignored while the cloud box is unticked, so the sheet stays open.
    QTest::keyClick(voice, Qt::Key_Return);
    EXPECT_TRUE(sheet->isVisible()) << "the cloud box is still unticked";
    auto* cloud = find<QCheckBox>(sheet, "consentCloudBox");
    cloud->setFocus();
    QTest::keyClick(cloud, Qt::Key_Space);
    // Once both boxes are ticked, Return accepts the sheet and the task returns both agreements.
    QTest::keyClick(cloud, Qt::Key_Return);
    EXPECT_EQ(test::await(std::move(task)),
              std::optional<VoiceConsentAnswer>(VoiceConsentAnswer{true, true}));
}

TEST(VoiceConsentSheet, AnsweredInAdvanceItGivesEveryBoxOrNone) {
    auto dialogs = std::make_shared<DialogService>();
    // Answers are consumed in queue order, one per askVoiceConsent call, and no sheet is shown for
    // them, so host can be null.
    dialogs->answerNextDialog(QDialog::Accepted);
    dialogs->answerNextDialog(QDialog::Accepted);
    dialogs->answerNextDialog(QDialog::Rejected);
    EXPECT_EQ(test::await(askVoiceConsent(dialogs, nullptr, VoiceConsent{}, engine("web_chrome"))),
              std::optional<VoiceConsentAnswer>(VoiceConsentAnswer{true, true}));
    // An accepted answer grants exactly the boxes the engine needs. The on-device engine needs no
    // cloud agreement.
    EXPECT_EQ(test::await(askVoiceConsent(dialogs, nullptr, VoiceConsent{}, engine("web_on_device"))),
              std::optional<VoiceConsentAnswer>(VoiceConsentAnswer{false, true}));
    EXPECT_EQ(test::await(askVoiceConsent(dialogs, nullptr, VoiceConsent{}, engine("web_chrome"))),
              std::nullopt);
    // Every call counts as asked, including those answered in advance.
    EXPECT_EQ(dialogs->asked(), 3);
}

TEST(VoiceConsentSheet, ADownloadedModelKeepsTheVoiceOnTheComputer) {
    ManualDownload d;
    QWidget host;
    // A cloud engine with an offer shows the download option alongside the cloud agreement text,
    // which now opens with the wording for not downloading.
    VoiceConsentSheet sheet(consentWith(std::nullopt), engine("web_chrome"), offerFor(d), &host);
    EXPECT_TRUE(shown(&sheet, "consentOffer"));
    EXPECT_EQ(
        find<QLabel>(&sheet, "consentOfferText")->text(),
        s("This browser can turn speech in British English into text on this computer itself, so your voice "
          "never leaves it. It needs a one-off download of about 60 MB."));
    EXPECT_TRUE(
        find<QLabel>(&sheet, "consentCloudText")->text().startsWith(s("Without the download, Google turns")));
    auto* button = find<QPushButton>(&sheet, "consentDownloadButton");
    EXPECT_EQ(button->text(), s("Download (about 60 MB)"));
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());

    // A failure says so and offers the download again; the rest of the sheet stays usable.
    button->click();
    EXPECT_EQ(d.started, 1);
    // While running, the download button is hidden and a running line takes its place.
    EXPECT_EQ(sheet.download(), VoiceConsentSheet::Download::running);
    EXPECT_TRUE(shown(&sheet, "consentOfferRunning"));
    EXPECT_FALSE(shown(&sheet, "consentDownloadButton"));
    // The failed task leaves the cloud box in place and relabels the button, so the user can retry
    // or agree to the cloud instead.
    finish(d, false);
    EXPECT_EQ(sheet.download(), VoiceConsentSheet::Download::failed);
    EXPECT_TRUE(shown(&sheet, "consentOfferFailed"));
    EXPECT_EQ(find<QLabel>(&sheet, "consentOfferFailed")->text(),
              s("The download did not finish. Try again, or use Google instead."));
    EXPECT_EQ(button->text(), s("Try the download again"));
    EXPECT_TRUE(shown(&sheet, "consentCloudBox"));

    *d.outcome = std::nullopt;
    // Only the microphone box is ticked, and the engine is still the cloud one, so Continue stays
    // disabled.
    find<QCheckBox>(&sheet, "consentVoiceBox")->click();
    EXPECT_FALSE(find<QPushButton>(&sheet, "consentContinueButton")->isEnabled());
    // The outcome was cleared just before, so this second attempt waits for finish instead of
    // ending at once.
    button->click();
    EXPECT_EQ(d.started, 2);
    finish(d, true);
    // Success switches the sheet to the on-device engine and removes every cloud part. The
    // already-ticked microphone box is then enough for Continue.
    EXPECT_EQ(sheet.download(), VoiceConsentSheet::Download::done);
    EXPECT_EQ(sheet.engine().id, s("web_on_device"));
    EXPECT_FALSE(shown(&sheet, "consentOffer"));
    EXPECT_FALSE(shown(&sheet, "consentCloudText"));
    EXPECT_FALSE(shown(&sheet, "consentCloudBox"));
    EXPECT_TRUE(shown(&sheet, "consentDeviceLine"));
    auto* next = find<QPushButton>(&sheet, "consentContinueButton");
    EXPECT_TRUE(next->isEnabled());
    next->click();
    EXPECT_EQ(sheet.result()->value_or(VoiceConsentAnswer{true, false}), (VoiceConsentAnswer{false, true}));
}

TEST(VoiceConsentSheet, NoOfferForAnOnDeviceEngineAndADownloadEndingAfterTheSheetClosedIsIgnored) {
    ManualDownload d;
    VoiceConsentSheet onDevice(consentWith(std::nullopt), engine("web_on_device"), offerFor(d));
    // For an engine that is already on-device, the offer widget is never created, rather than
    // merely hidden.
    EXPECT_EQ(find<QWidget>(&onDevice, "consentOffer"), nullptr);

    VoiceConsentSheet sheet(consentWith(std::nullopt), engine("web_chrome"), offerFor(d));
    find<QPushButton>(&sheet, "consentDownloadButton")->click();
    // The sheet is rejected while its download is still running. A result that arrives afterwards
    // must not change its state or its engine.
    sheet.reject();
    finish(d, true);
    EXPECT_EQ(sheet.download(), VoiceConsentSheet::Download::running);
    EXPECT_EQ(sheet.engine().id, s("web_chrome"));
}

} // namespace
