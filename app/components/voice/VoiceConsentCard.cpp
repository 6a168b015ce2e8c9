/*
 * Shows, in a card, the consents the candidate has given. Its rows are rebuilt from scratch on
 * every setState() call. The constructor adds a fixed heading and an empty rows layout, then shows
 * the loading state. setState() fills that layout with one of three things: an indeterminate bar,
 * a load-failure note, or the list of consents. Each consent row pairs a label with a Withdraw
 * button whose click emits a signal naming what to withdraw. A pending withdrawal adds a row whose
 * Try again emits retryRequested().
 */
#include "components/voice/VoiceConsentCard.h"

#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

VoiceConsentCard::VoiceConsentCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("voiceConsentCard"));
    setProperty("role", QStringLiteral("card"));
    setAccessibleName(QStringLiteral("Answering by voice"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);
    column->addWidget(
        Widgets::heading(QStringLiteral("Answering by voice"), QStringLiteral("consentCardTitle"), this));
    m_rows = new QVBoxLayout;
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(4);
    column->addLayout(m_rows);
    // The card shows the loading bar until the screen's first setState().
    setState(Load::loading, std::nullopt, false, false);
}

// Only three keys have display names. Any other key is shown as given, so a key "acme" produces
// the row "acme turns my speech into text".
QString VoiceConsentCard::providerName(const QString& providerKey) {
    if (providerKey == QLatin1String("google"))
        return QStringLiteral("Google");
    if (providerKey == QLatin1String("microsoft"))
        return QStringLiteral("Microsoft");
    if (providerKey == QLatin1String("apple"))
        return QStringLiteral("Apple");
    return providerKey;
}

void VoiceConsentCard::setState(Load load, const std::optional<VoiceSettings>& settings, bool unsaved,
                                bool busy) {
    // Rebuilt from what it is given every time: the card has nothing of its own to keep.
    Widgets::clearLayout(m_rows);
    if (load == Load::loading) {
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("consentLoading"));
        bar->setAccessibleName(QStringLiteral("Loading your consent"));
        // A 0..0 range makes the bar indeterminate: it moves without showing any amount.
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        m_rows->addWidget(bar);
        return;
    }
    // A loaded state that arrives without settings is treated the same as a failed load.
    if (load == Load::failed || !settings) {
        m_rows->addWidget(Widgets::label(QStringLiteral("Could not load your consent."),
                                         QStringLiteral("body"), QStringLiteral("consentLoadFailed"), this));
        // A withdrawal waiting for the server still needs its way out when nothing else loads.
        if (unsaved)
            addUnsavedRow(busy);
        return;
    }
    if (unsaved)
        addUnsavedRow(busy);
    const VoiceConsent& consent = settings->consent;
    // "Not agreed" appears only when there is no recording version, no cloud consent and no
    // unsaved withdrawal.
    if (!consent.recordingVersion && consent.cloud.isEmpty() && !unsaved)
        m_rows->addWidget(Widgets::label(QStringLiteral("Not agreed"), QStringLiteral("body"),
                                         QStringLiteral("notAgreed"), this));
    // Any recorded version is listed, an older one too: the candidate may still withdraw it.
    if (consent.recordingVersion)
        addConsentRow(QStringLiteral("recordingConsent"), QStringLiteral("Use my microphone to answer"), busy,
                      [this] { Q_EMIT withdrawVoiceRequested(); });
    // QMap keeps its keys sorted, which is the order the rows are listed in.
    for (auto it = consent.cloud.cbegin(); it != consent.cloud.cend(); ++it) {
        // The key is copied into the lambda, so each row's button emits its own provider and not
        // the last one in the loop.
        const QString key = it.key();
        addConsentRow(QStringLiteral("cloudConsent_") + key,
                      providerName(key) + QStringLiteral(" turns my speech into text"), busy,
                      [this, key] { Q_EMIT withdrawCloudRequested(key); });
    }
}

// Try again is disabled while busy, so a retry cannot start while another action is still running.
void VoiceConsentCard::addUnsavedRow(bool busy) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = Widgets::label(QStringLiteral("Your withdrawal is not saved yet."), QStringLiteral("error"),
                                QStringLiteral("unsavedWithdrawal"), this);
    row->addWidget(text, 1);
    auto* retry = Widgets::button(QStringLiteral("retryWithdrawalButton"), QStringLiteral("Try again"),
                                  Widgets::ButtonRole::Text, this);
    retry->setEnabled(!busy);
    connect(retry, &QPushButton::clicked, this, &VoiceConsentCard::retryRequested);
    row->addWidget(retry);
    m_rows->addLayout(row);
}

void VoiceConsentCard::addConsentRow(const QString& objectName, const QString& text, bool busy,
                                     const std::function<void()>& withdraw) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(Widgets::label(text, QStringLiteral("body"), objectName, this), 1);
    // The button's object name is the row's name plus "Withdraw", for example
    // "cloudConsent_googleWithdraw".
    auto* button = Widgets::button(objectName + QStringLiteral("Withdraw"), QStringLiteral("Withdraw"),
                                   Widgets::ButtonRole::Text, this);
    // Several rows share the button's text: the spoken name says which consent it takes back.
    button->setAccessibleName(QStringLiteral("Withdraw: ") + text);
    button->setEnabled(!busy);
    // Connected with the card as context. Clearing the layout on the next setState() leaves the
    // card alive, so only the button's own lifetime ends the connection.
    connect(button, &QPushButton::clicked, this, withdraw);
    row->addWidget(button);
    m_rows->addLayout(row);
}
