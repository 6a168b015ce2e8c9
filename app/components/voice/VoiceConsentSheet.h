#pragma once

#include "components/voice/OnDeviceModels.h"
#include "components/voice/VoiceSheet.h"
#include "domain/voice/SpeechEngine.h"
#include "domain/voice/VoiceConsent.h"

#include <QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

class DialogService;
class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

// What the candidate agreed to in the consent sheet. `voice` is always true: the sheet cannot be
// continued without the microphone box.
struct VoiceConsentAnswer {
    bool cloud = false;
    bool voice = true;
    friend bool operator==(const VoiceConsentAnswer&, const VoiceConsentAnswer&) = default;
};

// Asks for the consents a spoken answer through an engine needs: the microphone, and for a cloud
// engine its provider hearing the voice. It records nothing; the caller records what it returns.
class VoiceConsentSheet final : public VoiceSheet {
    Q_OBJECT
  public:
    enum class Download { none, running, done, failed };

    VoiceConsentSheet(const VoiceConsent& consent, const SpeechEngine& engine,
                      std::optional<OnDeviceOffer> offer, QWidget* parent = nullptr);

    // Filled when the candidate continues; it outlives the sheet, which may be gone by the time
    // the caller reads it.
    std::shared_ptr<const std::optional<VoiceConsentAnswer>> result() const { return m_result; }
    const SpeechEngine& engine() const { return m_engine; }
    Download download() const { return m_download; }
    bool canContinue() const;

  private:
    void update();
    void startDownload();
    void downloadFinished(bool ok);
    bool offerShown() const;
    // A coroutine function rather than a lambda, so the action it runs lives as long as the wait.
    static QCoro::Task<void> runDownload(QPointer<VoiceConsentSheet> self,
                                         std::function<QCoro::Task<bool>()> start);

    SpeechEngine m_received;
    SpeechEngine m_engine;
    std::optional<OnDeviceOffer> m_offer;
    Download m_download = Download::none;
    bool m_closed = false;
    std::shared_ptr<std::optional<VoiceConsentAnswer>> m_result;

    QLabel* m_deviceLine;
    QCheckBox* m_voiceBox;
    QWidget* m_offerBox = nullptr;
    QWidget* m_offerRunning = nullptr;
    QLabel* m_offerFailed = nullptr;
    QPushButton* m_offerButton = nullptr;
    QLabel* m_cloudText;
    QCheckBox* m_cloudBox;
    QPushButton* m_continue;
};

// Shows the consent sheet over `parent`; completes with what the candidate agreed to when they
// continue, none when they type instead or dismiss it. A sheet answered in advance with Accepted
// counts as every box ticked.
QCoro::Task<std::optional<VoiceConsentAnswer>>
askVoiceConsent(std::shared_ptr<DialogService> dialogs, QWidget* parent, VoiceConsent consent,
                SpeechEngine engine, std::optional<OnDeviceOffer> offer = std::nullopt);
