#pragma once

#include "components/voice/OnDeviceModels.h"
#include "components/voice/VoiceSheet.h"
#include "domain/voice/SpeechEngine.h"
#include "domain/voice/VoicePrefs.h"
#include "domain/voice/VoiceTables.h"

#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class DialogService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

// Everything the voice options sheet is shown with.
struct VoiceOptionsRequest {
    VoicePrefs prefs;
    QList<Accent> accents;              // those with an installed voice
    bool hasConsent = false;            // a recording version or some cloud consent is on record
    std::optional<SpeechEngine> engine; // none when speech cannot be turned into text here
    std::optional<QSet<QString>> supported;
    std::optional<OnDeviceStatuses> statuses;
    ModelDownload download; // empty: none
    std::function<void(const Accent&, double rate, const QString& text)> preview;
    std::function<void()> withdraw;
};

// Edits a copy of the voice preferences. Nothing reaches the caller unless Save is pressed; the
// withdraw action closes the sheet with none, so other edits are dropped.
class VoiceOptionsSheet final : public VoiceSheet {
    Q_OBJECT
  public:
    explicit VoiceOptionsSheet(VoiceOptionsRequest request, QWidget* parent = nullptr);

    std::shared_ptr<const std::optional<VoicePrefs>> result() const { return m_result; }
    const VoicePrefs& prefs() const { return m_p; }
    // The country entries the menu shows now, as keys.
    QStringList shownCountries() const;
    // The entry highlighted while typing, or none.
    std::optional<QString> highlightedCountry() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::optional<QSet<QString>> supported() const;
    QString modelFor(const QString& key) const;
    bool canDownload(const QString& tag) const;
    QString countryLabel(const QString& key) const;
    void filterCountries(const QString& text);
    void chooseCountry(const QString& key);
    void updateSpeed();
    void updateModel();
    void startDownload(const QString& tag);
    void downloadFinished(const QString& tag, bool ok);
    static QCoro::Task<void> runDownload(QPointer<VoiceOptionsSheet> self, ModelDownload download,
                                         QString tag);

    VoiceOptionsRequest m_in;
    VoicePrefs m_p;
    std::optional<OnDeviceStatuses> m_onDevice;
    QSet<QString> m_inFlight;
    QSet<QString> m_failed;
    bool m_closed = false;
    std::shared_ptr<std::optional<VoicePrefs>> m_result;

    QComboBox* m_accent = nullptr;
    QSlider* m_speed = nullptr;
    QLabel* m_speedValue = nullptr;
    QPushButton* m_preview = nullptr;
    QLineEdit* m_country = nullptr;
    QListWidget* m_countries = nullptr;
    QWidget* m_downloadRow = nullptr;
    QWidget* m_downloadRunning = nullptr;
    QLabel* m_downloadProgress = nullptr;
    QLabel* m_downloadFailed = nullptr;
    QPushButton* m_downloadButton = nullptr;
    QLabel* m_about = nullptr;
};

// Shows the voice options sheet over `parent`; completes with the edited preferences when the
// candidate saves, none otherwise. Answered in advance with Accepted, it gives the preferences
// unchanged.
QCoro::Task<std::optional<VoicePrefs>>
showVoiceOptions(std::shared_ptr<DialogService> dialogs, QWidget* parent, QList<Accent> accents,
                 bool hasConsent, std::optional<SpeechEngine> engine,
                 std::optional<OnDeviceStatuses> statuses, ModelDownload download,
                 std::function<void(const Accent&, double, const QString&)> preview,
                 std::function<void()> withdraw, VoicePrefs prefs, std::optional<QSet<QString>> supported);
