#pragma once

#include "core/async/Clock.h"

#include <QCoroTask>
#include <QWidget>
#include <memory>

class AuthRepository;
class Container;
class QLabel;
class QLineEdit;
class QPushButton;
class SessionGate;
class VerificationRepository;

// The second step of every new session: ask for an emailed code, then type it back. Passing it
// refreshes the session gate, which moves the user on.
class VerifyScreen final : public QWidget {
    Q_OBJECT
  public:
    VerifyScreen(Container& container, QString purpose, QWidget* parent = nullptr);
    ~VerifyScreen() override;

    bool busy() const { return m_busy; }
    int secondsLeft() const { return m_secondsLeft; }

  private:
    void setBusy(bool busy);
    void updateControls();
    void startCountdown(int seconds);
    void tick();
    void verifyIfComplete();
    void send();
    void verify();
    QCoro::Task<void> signOut();

    std::shared_ptr<VerificationRepository> m_verification;
    std::shared_ptr<AuthRepository> m_auth;
    std::shared_ptr<SessionGate> m_gate;
    Clock& m_clock;
    QString m_purpose;
    QString m_sentTo; // empty until a code was sent
    bool m_sent = false;
    int m_secondsLeft = 0;
    bool m_busy = false;
    TimerHandle m_tick;

    QPushButton* m_send;
    QLabel* m_sentNote;
    QLineEdit* m_code;
    QPushButton* m_verify;
    QPushButton* m_resend;
    QPushButton* m_signOut;
};
