#pragma once

#include "data/VoiceRepository.h"

#include <QFrame>
#include <QString>
#include <optional>

class QVBoxLayout;

// "Answering by voice": what the candidate has agreed to, each consent with its own "Withdraw",
// and a withdrawal that has not reached the server yet with "Try again". It keeps no state of its
// own: the screen that shows it hands it everything through setState() and runs the actions.
class VoiceConsentCard final : public QFrame {
    Q_OBJECT
  public:
    enum class Load { loading, failed, loaded };

    explicit VoiceConsentCard(QWidget* parent = nullptr);

    // `settings` counts only when `load` is loaded. While `busy`, "Withdraw" and "Try again" are
    // disabled.
    void setState(Load load, const std::optional<VoiceSettings>& settings, bool unsaved, bool busy);

    // "Google" for "google" and so on; the key itself for a provider the app does not know.
    static QString providerName(const QString& providerKey);

  Q_SIGNALS:
    void withdrawVoiceRequested();
    void withdrawCloudRequested(const QString& providerKey);
    void retryRequested();

  private:
    void addUnsavedRow(bool busy);
    void addConsentRow(const QString& objectName, const QString& text, bool busy,
                       const std::function<void()>& withdraw);

    QVBoxLayout* m_rows;
};
