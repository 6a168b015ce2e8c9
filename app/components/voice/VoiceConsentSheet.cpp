/*
 * Asks for consent to answer by voice, and returns the choice through a result slot shared with
 * the caller. The sheet always asks for microphone consent. It asks for cloud consent too while
 * the working engine has a provider. When there is an on-device offer and the engine as received
 * has a provider, it also offers a model download. Once the download completes, the working engine
 * is swapped for the one with id "web_on_device", whose provider then decides whether cloud
 * consent is still required. update() recomputes every part from the working engine and the
 * download state. askVoiceConsent() runs the sheet through the dialog service and turns its
 * outcome into an optional answer.
 */
#include "components/voice/VoiceConsentSheet.h"

#include "components/voice/VoiceText.h"
#include "core/theme/DialogService.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The accessible name repeats the box's text, so screen readers read the full sentence.
QCheckBox* checkBox(const QString& objectName, const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(objectName);
    box->setAccessibleName(text);
    return box;
}
} // namespace

// m_received keeps the engine as passed in; m_engine is the working engine a finished download may
// replace. m_result is shared so the caller can still read it once the sheet is gone.
VoiceConsentSheet::VoiceConsentSheet(const VoiceConsent& consent, const SpeechEngine& engine,
                                     std::optional<OnDeviceOffer> offer, QWidget* parent)
    : VoiceSheet(QStringLiteral("voiceConsentSheet"), QStringLiteral("Answer by voice"), parent),
      m_received(engine), m_engine(engine), m_offer(std::move(offer)),
      m_result(std::make_shared<std::optional<VoiceConsentAnswer>>()) {
    QVBoxLayout* rows = column();
    rows->addWidget(Widgets::label(
        QStringLiteral(
            "Your microphone is used while you answer. What you say is turned into text, which you "
            "check and can change before sending. Only that text is saved, with your practice. "
            "Panelwise keeps no recording."),
        QStringLiteral("body"), QStringLiteral("consentIntro"), this));
    rows->addWidget(Widgets::label(
        QStringLiteral("Never say a patient's name or other details that could identify them."),
        QStringLiteral("body"), QStringLiteral("consentPatientWarning"), this));
    m_deviceLine =
        Widgets::label(QString(), QStringLiteral("body"), QStringLiteral("consentDeviceLine"), this);
    rows->addWidget(m_deviceLine);

    m_voiceBox = checkBox(QStringLiteral("consentVoiceBox"),
                          QStringLiteral("I agree to use my microphone to answer"), this);
    // Pre-ticked only when consent was given to the current recording version. An older version
    // leaves it clear, so it has to be given again.
    m_voiceBox->setChecked(consent.recordingVersion == VoiceConsent::currentRecordingVersion());
    rows->addWidget(m_voiceBox);

    // The offer section exists only with an offer and a provider on the engine as received.
    // Without it m_offerBox stays null, and update() and offerShown() check for that.
    if (m_offer && m_received.provider()) {
        m_offerBox = new QWidget(this);
        m_offerBox->setObjectName(QStringLiteral("consentOffer"));
        auto* offerRows = new QVBoxLayout(m_offerBox);
        offerRows->setContentsMargins(0, 4, 0, 4);
        offerRows->addWidget(Widgets::heading(QStringLiteral("Keep your voice on this computer"),
                                              QStringLiteral("consentOfferHeading"), m_offerBox));
        offerRows->addWidget(Widgets::label(
            QStringLiteral("This browser can turn speech in ") + m_offer->modelName +
                QStringLiteral(
                    " English into text on this computer itself, so your voice never leaves it. It "
                    "needs a one-off download of ") +
                VoiceText::downloadSize() + QStringLiteral("."),
            QStringLiteral("body"), QStringLiteral("consentOfferText"), m_offerBox));
        m_offerRunning = new QWidget(m_offerBox);
        m_offerRunning->setObjectName(QStringLiteral("consentOfferRunning"));
        auto* running = new QHBoxLayout(m_offerRunning);
        running->setContentsMargins(0, 0, 0, 0);
        running->addWidget(new Spinner(18, m_offerRunning));
        running->addWidget(Widgets::label(QStringLiteral("Downloading. This can take a few minutes."),
                                          QStringLiteral("small"), QStringLiteral("consentOfferProgress"),
                                          m_offerRunning),
                           1);
        offerRows->addWidget(m_offerRunning);
        // Names the provider the speech would otherwise go to, as received, even after the working
        // engine changes.
        m_offerFailed =
            Widgets::label(QStringLiteral("The download did not finish. Try again, or use ") +
                               m_received.providerName.value_or(QString()) + QStringLiteral(" instead."),
                           QStringLiteral("error"), QStringLiteral("consentOfferFailed"), m_offerBox);
        offerRows->addWidget(m_offerFailed);
        m_offerButton = Widgets::button(QStringLiteral("consentDownloadButton"), QString(),
                                        Widgets::ButtonRole::Outlined, m_offerBox);
        m_offerButton->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
        offerRows->addWidget(m_offerButton, 0, Qt::AlignLeft);
        connect(m_offerButton, &QPushButton::clicked, this, &VoiceConsentSheet::startDownload);
        rows->addWidget(m_offerBox);
    }

    m_cloudText = Widgets::label(QString(), QStringLiteral("body"), QStringLiteral("consentCloudText"), this);
    rows->addWidget(m_cloudText);
    m_cloudBox = checkBox(QStringLiteral("consentCloudBox"), VoiceText::cloudTick(m_received), this);
    const std::optional<QString> provider = m_received.provider();
    // Ticked only when this provider's stored cloud consent is the current version. A missing key
    // compares QMap's default value against that version.
    m_cloudBox->setChecked(provider && consent.cloud.value(*provider) == VoiceConsent::currentCloudVersion());
    rows->addWidget(m_cloudBox);

    rows->addWidget(
        Widgets::label(QStringLiteral("You can withdraw at any time, in voice options or in your CV and "
                                      "profile. Typing is always available."),
                       QStringLiteral("small"), QStringLiteral("consentWithdrawNote"), this));

    m_continue = Widgets::button(QStringLiteral("consentContinueButton"), QStringLiteral("Continue"),
                                 Widgets::ButtonRole::Filled, this);
    m_continue->setDefault(true);
    auto* notNow = Widgets::button(QStringLiteral("consentNotNowButton"),
                                   QStringLiteral("Not now, I will type"), Widgets::ButtonRole::Text, this);
    rows->addWidget(m_continue);
    rows->addWidget(notNow);

    connect(m_voiceBox, &QCheckBox::toggled, this, &VoiceConsentSheet::update);
    connect(m_cloudBox, &QCheckBox::toggled, this, &VoiceConsentSheet::update);
    // Checks again even though Continue is disabled when consent is incomplete. It records the
    // cloud box and agreement to the microphone, then accepts.
    connect(m_continue, &QPushButton::clicked, this, [this] {
        if (!canContinue())
            return;
        *m_result = VoiceConsentAnswer{m_cloudBox->isChecked(), true};
        accept();
    });
    connect(notNow, &QPushButton::clicked, this, &QDialog::reject);
    // Set on accept or reject alike; runDownload() reads it so that a download ending after the
    // sheet closed changes nothing.
    connect(this, &QDialog::finished, this, [this] { m_closed = true; });
    update();
}

// With a provider on the working engine, both boxes must be ticked; with no provider, the
// microphone box alone is enough.
bool VoiceConsentSheet::canContinue() const {
    return m_voiceBox->isChecked() && (!m_engine.provider() || m_cloudBox->isChecked());
}

// The offer stays shown before, during and after a failed download, and goes away only once it has
// completed.
bool VoiceConsentSheet::offerShown() const {
    return m_offerBox && m_download != Download::done;
}

void VoiceConsentSheet::update() {
    // `cloud` follows the working engine, so a completed download can hide the cloud text and box
    // and relax canContinue().
    const bool cloud = m_engine.provider().has_value();
    Widgets::setLabelText(m_deviceLine,
                          cloud ? QString()
                                : m_engine.label() + QStringLiteral(", so your voice never leaves it."));
    m_deviceLine->setVisible(!cloud);
    if (m_offerBox) {
        m_offerBox->setVisible(offerShown());
        m_offerRunning->setVisible(m_download == Download::running);
        m_offerFailed->setVisible(m_download == Download::failed);
        // Hidden while a download runs. After a failure its text changes to a retry, otherwise it
        // shows the size.
        m_offerButton->setVisible(m_download != Download::running);
        Widgets::setButtonText(m_offerButton, m_download == Download::failed
                                                  ? QStringLiteral("Try the download again")
                                                  : QStringLiteral("Download (") + VoiceText::downloadSize() +
                                                        QStringLiteral(")"));
    }
    // VoiceText::cloudText() is told whether the offer is still on screen.
    Widgets::setLabelText(m_cloudText, VoiceText::cloudText(m_engine, offerShown()));
    m_cloudText->setVisible(cloud);
    m_cloudBox->setVisible(cloud);
    m_continue->setEnabled(canContinue());
}

void VoiceConsentSheet::startDownload() {
    // Ignored with no offer, while running or once done. After a failure the button can start it
    // again.
    if (!m_offer || m_download == Download::running || m_download == Download::done)
        return;
    m_download = Download::running;
    update();
    Widgets::announce(m_offerRunning);
    // The download task is started here and not awaited. The QPointer lets it find out whether the
    // sheet still exists when the download ends.
    runDownload(QPointer<VoiceConsentSheet>(this), m_offer->start);
}

QCoro::Task<void> VoiceConsentSheet::runDownload(QPointer<VoiceConsentSheet> self,
                                                 std::function<QCoro::Task<bool>()> start) {
    // A missing start function, a false result and any exception all count as a failed download.
    bool ok = false;
    try {
        if (start)
            ok = co_await start();
    } catch (...) {
        ok = false;
    }
    // The sheet may have closed while the model downloaded; its answer no longer matters then.
    if (self && !self->m_closed)
        self->downloadFinished(ok);
}

void VoiceConsentSheet::downloadFinished(bool ok) {
    // On success the working engine becomes "web_on_device" if SpeechEngine::byId() finds it; if
    // not, the engine is kept and only the state moves to done.
    if (ok) {
        m_download = Download::done;
        if (auto onDevice = SpeechEngine::byId(QStringLiteral("web_on_device")))
            m_engine = *onDevice;
    } else {
        m_download = Download::failed;
    }
    update();
    // Announces the device line after success and the failure text after a failure.
    Widgets::announce(ok ? static_cast<QWidget*>(m_deviceLine) : m_offerFailed);
}

QCoro::Task<std::optional<VoiceConsentAnswer>> askVoiceConsent(std::shared_ptr<DialogService> dialogs,
                                                               QWidget* parent, VoiceConsent consent,
                                                               SpeechEngine engine,
                                                               std::optional<OnDeviceOffer> offer) {
    // The result pointer is taken before the sheet runs, so it can still be read after the dialog
    // service has finished with the sheet.
    auto* sheet = new VoiceConsentSheet(consent, engine, std::move(offer), parent);
    const std::shared_ptr<const std::optional<VoiceConsentAnswer>> result = sheet->result();
    const int code = co_await dialogs->run(sheet);
    // Any outcome other than Accepted, including Not now, yields no answer.
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    if (result->has_value())
        co_return std::optional<VoiceConsentAnswer>(**result);
    // Accepted without a stored answer: cloud consent is taken as whether the engine as passed in
    // has a provider, with the microphone agreed.
    co_return std::optional<VoiceConsentAnswer>(VoiceConsentAnswer{engine.provider().has_value(), true});
}
