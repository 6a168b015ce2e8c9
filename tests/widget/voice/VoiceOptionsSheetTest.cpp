/*
 * Checks the voice options sheet. It covers which controls exist or show depending on the engine,
 * the installed voices, consent on record and on-device model statuses. It checks that edits reach
 * the caller only through Save, and that Escape or withdrawing consent drops them. It also covers
 * the searchable country field and the model download row. Tests either build VoiceOptionsSheet
 * directly from a VoiceOptionsRequest and read result() or prefs(), or go through showVoiceOptions
 * with a DialogService and await its task. withEngine gives the common request: three accents, a
 * cloud engine and consent on record. Here ManualDownload resolves to false rather than throwing,
 * so a failed model download arrives as a plain false result.
 */
#include "components/voice/VoiceOptionsSheet.h"
#include "components/voice/VoiceText.h"
#include "core/theme/DialogService.h"
#include "tests/support/Accessibility.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

SpeechEngine engine(const char* id) {
    return *SpeechEngine::byId(QString::fromLatin1(id));
}

template <typename T> T* find(QWidget* sheet, const char* name) {
    return sheet->findChild<T*>(QString::fromLatin1(name));
}

bool shown(QWidget* sheet, const char* name) {
    QWidget* w = sheet->findChild<QWidget*>(QString::fromLatin1(name));
    return w && w->isVisibleTo(sheet);
}

// accents() must hold at least three entries. Using the first three keeps indexes 0 to 2 valid in
// the combo box.
QList<Accent> someAccents() {
    return {accents()[0], accents()[1], accents()[2]};
}

// Every test that needs the fuller sheet starts from this request and then changes single fields.
VoiceOptionsRequest withEngine() {
    VoiceOptionsRequest r;
    r.accents = someAccents();
    r.engine = engine("web_chrome");
    r.hasConsent = true;
    return r;
}

// Without an engine only voice playback settings exist. Thinking time is hidden, and the country
// field and download row are not created at all.
TEST(VoiceOptionsSheet, TheDesktopWithoutAnEngineShowsOnlyTheVoiceAndTheFirstAboutSentence) {
    VoiceOptionsRequest r;
    r.accents = someAccents();
    VoiceOptionsSheet sheet(r);
    EXPECT_TRUE(shown(&sheet, "accentChoice"));
    EXPECT_TRUE(shown(&sheet, "speedSlider"));
    EXPECT_FALSE(shown(&sheet, "thinkingTimeChoice"));
    EXPECT_EQ(find<QWidget>(&sheet, "countryField"), nullptr);
    EXPECT_EQ(find<QWidget>(&sheet, "modelDownloadRow"), nullptr);
    EXPECT_FALSE(shown(&sheet, "withdrawVoiceButton"));
    EXPECT_FALSE(shown(&sheet, "aboutVoiceText")) << "the section starts collapsed";
    find<QPushButton>(&sheet, "aboutVoiceToggle")->click();
    EXPECT_TRUE(shown(&sheet, "aboutVoiceText"));
    EXPECT_EQ(
        find<QLabel>(&sheet, "aboutVoiceText")->text(),
        s("Voices come from your device or browser, so the accents offered depend on what is installed."));
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());
}

// With no accents, none of the playback controls are built. The engine alone still brings the
// thinking time choice.
TEST(VoiceOptionsSheet, WithoutAnInstalledVoiceThereIsNoSpeedControl) {
    VoiceOptionsRequest r = withEngine();
    r.accents.clear();
    VoiceOptionsSheet sheet(r);
    EXPECT_TRUE(shown(&sheet, "noVoicesText"));
    EXPECT_EQ(find<QLabel>(&sheet, "noVoicesText")->text(),
              s("No interviewer voices are installed on this device."));
    EXPECT_EQ(find<QSlider>(&sheet, "speedSlider"), nullptr);
    EXPECT_EQ(find<QComboBox>(&sheet, "accentChoice"), nullptr);
    EXPECT_EQ(find<QWidget>(&sheet, "previewVoiceButton"), nullptr);
    EXPECT_TRUE(shown(&sheet, "thinkingTimeChoice"));
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());
}

TEST(VoiceOptionsSheet, EditsReachTheCallerOnlyWhenSaved) {
    auto dialogs = std::make_shared<DialogService>();
    QWidget host;
    host.resize(800, 700);
    host.show();
    std::vector<std::tuple<QString, double, QString>> previews;
    int withdrawn = 0;
    VoicePrefs prefs;
    prefs.accent = accents()[1].id;
    auto task = showVoiceOptions(
        dialogs, &host, someAccents(), true, engine("web_chrome"), std::nullopt, {},
        [&](const Accent& a, double rate, const QString& text) { previews.emplace_back(a.id, rate, text); },
        [&] { ++withdrawn; }, prefs, std::nullopt);
    auto* sheet = host.findChild<VoiceOptionsSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(test::unnamedControls(sheet), QStringList());

    auto* accent = find<QComboBox>(sheet, "accentChoice");
    EXPECT_EQ(accent->currentText(), accents()[1].name);
    accent->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it to stand in for one.
    emit accent->activated(2);

    auto* speed = find<QSlider>(sheet, "speedSlider");
    // The slider holds tenths of the rate. From Normal, three Right steps reach 13, shown as 1.3×,
    // which is also the top of the range.
    EXPECT_EQ(speed->minimum(), 7);
    EXPECT_EQ(speed->maximum(), 13);
    EXPECT_EQ(find<QLabel>(sheet, "speedValue")->text(), s("Normal"));
    speed->setFocus();
    QTest::keyClick(speed, Qt::Key_Right);
    QTest::keyClick(speed, Qt::Key_Right);
    QTest::keyClick(speed, Qt::Key_Right);
    EXPECT_EQ(find<QLabel>(sheet, "speedValue")->text(), s("1.3×"));
    EXPECT_EQ(speed->accessibleDescription(), s("1.3 times"));
    find<QPushButton>(sheet, "previewVoiceButton")->click();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(std::get<0>(previews[0]), accents()[2].id);
    EXPECT_DOUBLE_EQ(std::get<1>(previews[0]), 1.3);
    EXPECT_EQ(std::get<2>(previews[0]), s("This is how the interviewer will sound."));

    // Clicking the switch turns reading aloud off, as the saved preferences show.
    find<QCheckBox>(sheet, "readAloudSwitch")->click();
    auto* think = find<QComboBox>(sheet, "thinkingTimeChoice");
    QStringList items;
    for (int i = 0; i < think->count(); ++i)
        items << think->itemText(i);
    EXPECT_EQ(items, (QStringList{s("None"), s("15 seconds"), s("30 seconds"), s("60 seconds")}));
    // The current item comes from the default preferences, which give 15 seconds.
    EXPECT_EQ(think->currentText(), s("15 seconds"));
    think->setCurrentIndex(0);
    emit think->activated(0);

    // Only Save releases the edits. The task then returns the original preferences with exactly
    // these four fields changed.
    find<QPushButton>(sheet, "saveVoiceOptionsButton")->click();
    const std::optional<VoicePrefs> saved = test::await(std::move(task));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(*saved, prefs.copyWith(
                          {.accent = accents()[2].id, .rate = 1.3, .readAloud = false, .thinkSeconds = 0}));
    EXPECT_EQ(withdrawn, 0);
}

TEST(VoiceOptionsSheet, AnUnavailableAccentShowsTheFirstAndIsKeptUnlessChosen) {
    VoiceOptionsRequest r = withEngine();
    r.prefs.accent = s("no-such-accent");
    VoiceOptionsSheet sheet(r);
    // An accent id that is not offered shows the first accent. Saving without choosing keeps the
    // unknown id rather than the one displayed.
    EXPECT_EQ(find<QComboBox>(&sheet, "accentChoice")->currentText(), accents()[0].name);
    find<QPushButton>(&sheet, "saveVoiceOptionsButton")->click();
    ASSERT_TRUE(sheet.result()->has_value());
    EXPECT_EQ((*sheet.result())->accent, s("no-such-accent"));
}

TEST(VoiceOptionsSheet, EscapeOrWithdrawingGiveNoneAndWithdrawingDropsOtherEdits) {
    auto dialogs = std::make_shared<DialogService>();
    QWidget host;
    host.resize(800, 700);
    host.show();
    for (const bool withdraw : {false, true}) {
        int withdrawn = 0;
        auto task = showVoiceOptions(
            dialogs, &host, someAccents(), true, engine("web_chrome"), std::nullopt, {}, {},
            [&] { ++withdrawn; }, VoicePrefs{}, std::nullopt);
        auto* sheet = host.findChild<VoiceOptionsSheet*>();
        ASSERT_NE(sheet, nullptr);
        // These edits are made so the test can confirm they are dropped by both ways of leaving.
        find<QSlider>(sheet, "speedSlider")->setValue(8);
        find<QCheckBox>(sheet, "readAloudSwitch")->click();
        if (withdraw)
            find<QPushButton>(sheet, "withdrawVoiceButton")->click();
        else
            QTest::keyClick(sheet, Qt::Key_Escape);
        // Both ways give no preferences, but only withdrawing calls the withdraw callback, exactly
        // once.
        EXPECT_EQ(test::await(std::move(task)), std::nullopt);
        EXPECT_EQ(withdrawn, withdraw ? 1 : 0);
        // The closed sheet is deleted so findChild finds only the next round's sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST(VoiceOptionsSheet, TheWithdrawActionIsOfferedOnlyWithSomeConsentOnRecord) {
    for (const bool consent : {false, true}) {
        VoiceOptionsRequest r = withEngine();
        r.hasConsent = consent;
        VoiceOptionsSheet sheet(r);
        EXPECT_EQ(shown(&sheet, "withdrawVoiceButton"), consent);
        if (consent)
            EXPECT_EQ(find<QPushButton>(&sheet, "withdrawVoiceButton")->text(),
                      s("Withdraw consent to answer by voice"));
    }
}

TEST(VoiceOptionsSheet, AnsweredInAdvanceItGivesThePreferencesUnchangedOrNone) {
    auto dialogs = std::make_shared<DialogService>();
    // The first call is accepted without showing a sheet and returns the preferences unchanged.
    // The second is rejected and gives none.
    dialogs->answerNextDialog(QDialog::Accepted);
    dialogs->answerNextDialog(QDialog::Rejected);
    const VoicePrefs prefs = VoicePrefs{}.copyWith({.rate = 0.8});
    EXPECT_EQ(test::await(showVoiceOptions(dialogs, nullptr, {}, false, std::nullopt, std::nullopt, {}, {},
                                           {}, prefs, std::nullopt)),
              std::optional<VoicePrefs>(prefs));
    EXPECT_EQ(test::await(showVoiceOptions(dialogs, nullptr, {}, false, std::nullopt, std::nullopt, {}, {},
                                           {}, prefs, std::nullopt)),
              std::nullopt);
}

TEST(VoiceOptionsSheet, TheCountryFieldFiltersWithTheSearchAndChoosingSetsTheLocale) {
    QWidget host;
    host.resize(800, 900);
    VoiceOptionsRequest r = withEngine();
    // The sheet must be shown and active for focus to reach the field and for its list to appear.
    auto* sheet = new VoiceOptionsSheet(r, &host);
    host.show();
    sheet->show();
    QApplication::setActiveWindow(sheet);
    auto* field = find<QLineEdit>(sheet, "countryField");
    // The field starts with the name of the country for the default locale.
    EXPECT_EQ(field->text(), speechCountry(s("en-GB"))->name);
    EXPECT_FALSE(shown(sheet, "countryList"));

    // Focusing the field opens the list with every country in table order and none highlighted.
    field->setFocus();
    EXPECT_TRUE(shown(sheet, "countryList"));
    QStringList all;
    for (const SpeechCountry& c : speechCountries())
        all << c.key;
    EXPECT_EQ(sheet->shownCountries(), all);
    EXPECT_EQ(sheet->highlightedCountry(), std::nullopt);

    // Each query filters the list to the search results and highlights the first one. A query with
    // no results highlights nothing.
    for (const char* query : {"ni", "new", "zz-nothing", "united", "ireland"}) {
        field->clear();
        QTest::keyClicks(field, s(query));
        EXPECT_EQ(sheet->shownCountries(), searchSpeechCountries(s(query))) << query;
        const QStringList results = searchSpeechCountries(s(query));
        EXPECT_EQ(sheet->highlightedCountry(),
                  results.isEmpty() ? std::nullopt : std::optional<QString>(results.first()))
            << query;
    }
    // An exact label is highlighted even when another entry ranks first.
    const SpeechCountry* exact = nullptr;
    // This looks for a country whose own name ranks another entry first. If none exists, the
    // exact-label check is skipped.
    for (const SpeechCountry& c : speechCountries()) {
        const QStringList results = searchSpeechCountries(c.name);
        if (!results.isEmpty() && results.first() != c.key) {
            exact = &c;
            break;
        }
    }
    if (exact) {
        field->clear();
        QTest::keyClicks(field, exact->name);
        EXPECT_EQ(sheet->highlightedCountry(), std::optional<QString>(exact->key));
    }

    field->clear();
    QTest::keyClicks(field, s("niger"));
    const QStringList results = searchSpeechCountries(s("niger"));
    // Down needs a second result to move to.
    ASSERT_GE(results.size(), 2);
    // Down moves the highlight from the first result to the second, and Return picks the
    // highlighted one. Picking sets the locale, writes the country name into the field, closes the
    // list and takes focus away.
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(sheet->highlightedCountry(), std::optional<QString>(results[1]));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(sheet->prefs().speechLocale, results[1]);
    EXPECT_EQ(field->text(), speechCountry(results[1])->name);
    EXPECT_FALSE(shown(sheet, "countryList"));
    EXPECT_FALSE(field->hasFocus());
    EXPECT_TRUE(sheet->isVisible()) << "Enter in the field chooses a country, it does not save";
    EXPECT_EQ(test::unnamedControls(sheet), QStringList());
}

// A download the test finishes by hand.
struct ManualDownload {
    std::shared_ptr<QObject> trigger = std::make_shared<QObject>();
    std::shared_ptr<std::optional<bool>> outcome = std::make_shared<std::optional<bool>>();
    // Records each model tag the sheet asks to download, in order.
    QStringList asked;
};

QCoro::Task<bool> waitForOutcome(std::shared_ptr<QObject> trigger,
                                 std::shared_ptr<std::optional<bool>> outcome) {
    while (!outcome->has_value())
        co_await qCoro(trigger.get(), &QObject::objectNameChanged);
    // Reached only once an outcome is set, so dereferencing the optional is defined.
    co_return **outcome;
}

// objectNameChanged fires only when the name changes, so consecutive calls must alternate outcomes
// to wake the task.
void finish(ManualDownload& d, bool ok) {
    *d.outcome = ok;
    d.trigger->setObjectName(ok ? s("ok") : s("failed"));
    // The waiting download resumes from the event loop.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

TEST(VoiceOptionsSheet, AModelThatCanBeDownloadedIsOfferedAndMarksItsCountriesOnceDone) {
    ManualDownload d;
    VoiceOptionsRequest r = withEngine();
    // Only en-US is listed as supported, and every model is downloadable, so the sheet offers the
    // model that speechModelFor picks for en-GB.
    r.supported = QSet<QString>{s("en-US")};
    OnDeviceStatuses statuses;
    for (const SpeechModel& m : speechModels())
        statuses[m.tag] = OnDeviceStatus::downloadable;
    r.statuses = statuses;
    r.download = [&d, trigger = d.trigger, outcome = d.outcome](QString tag) {
        d.asked << tag;
        return waitForOutcome(trigger, outcome);
    };
    VoiceOptionsSheet sheet(r);
    const QString model = speechModelFor(s("en-GB"), r.supported);
    EXPECT_TRUE(shown(&sheet, "modelDownloadRow"));
    auto* button = find<QPushButton>(&sheet, "modelDownloadButton");
    EXPECT_EQ(button->text(),
              s("Download ") + speechModelName(model) + s(" for this computer (about 60 MB)"));
    // With a download on offer, the about text ends by noting the consent needed first.
    EXPECT_TRUE(
        find<QLabel>(&sheet, "aboutVoiceText")->text().endsWith(s("which needs your consent first.")));
    EXPECT_EQ(test::unnamedControls(&sheet), QStringList());

    // The click requests exactly one model and swaps the button for a progress line.
    button->click();
    EXPECT_EQ(d.asked, QStringList{model});
    EXPECT_TRUE(shown(&sheet, "modelDownloadProgress"));
    EXPECT_EQ(find<QLabel>(&sheet, "modelDownloadProgress")->text(),
              s("Downloading ") + speechModelName(model) + s(" for this computer"));
    EXPECT_FALSE(shown(&sheet, "modelDownloadButton"));
    // A false result shows the failure line and brings the button back for another try.
    finish(d, false);
    EXPECT_TRUE(shown(&sheet, "modelDownloadFailed"));
    EXPECT_TRUE(shown(&sheet, "modelDownloadButton"));

    *d.outcome = std::nullopt;
    // The outcome was cleared above, so this attempt waits. Starting it hides the earlier failure
    // line.
    button->click();
    EXPECT_FALSE(shown(&sheet, "modelDownloadFailed"));
    // After success the row disappears, and the field shows the en-GB entry in its
    // on-this-computer form.
    finish(d, true);
    EXPECT_FALSE(shown(&sheet, "modelDownloadRow")) << "the model is on the computer now";
    EXPECT_EQ(find<QLineEdit>(&sheet, "countryField")->text(), VoiceText::countryItem(s("en-GB"), true));
}

TEST(VoiceOptionsSheet, NoDownloadRowWithoutADownloadActionOrForAModelAlreadyThere) {
    VoiceOptionsRequest r = withEngine();
    OnDeviceStatuses statuses;
    for (const SpeechModel& m : speechModels())
        statuses[m.tag] = OnDeviceStatus::available;
    r.statuses = statuses;
    // A download action is present, so the missing row is due only to the model already being
    // available.
    r.download = [](QString) -> QCoro::Task<bool> { co_return true; };
    VoiceOptionsSheet there(r);
    EXPECT_FALSE(shown(&there, "modelDownloadRow"));
    EXPECT_TRUE(find<QLineEdit>(&there, "countryField")->text().endsWith(s(", on this computer")));

    for (auto& status : statuses)
        status = OnDeviceStatus::downloading;
    r.statuses = statuses;
    // Models that are still downloading, with no download action, also get no row.
    r.download = {};
    VoiceOptionsSheet noAction(r);
    EXPECT_FALSE(shown(&noAction, "modelDownloadRow"));
}

} // namespace
