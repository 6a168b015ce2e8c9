#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>

class AuthField;
class AuthRepository;
class Container;
class QPushButton;
class Router;

// Replaces a forgotten password with the emailed recovery code, then sends the user back to
// sign in with the new one.
class ResetPasswordScreen final : public QWidget {
    Q_OBJECT
  public:
    ResetPasswordScreen(Container& container, Router& router, const QString& email,
                        QWidget* parent = nullptr);

    bool busy() const { return m_busy; }

  private:
    void setBusy(bool busy);
    void submit();
    void changePassword(QString email, QString code, QString password);
    void resend(QString email);

    std::shared_ptr<AuthRepository> m_auth;
    Router& m_router;
    bool m_busy = false;
    AuthField* m_email;
    AuthField* m_code;
    AuthField* m_password;
    AuthField* m_again;
    QPushButton* m_change;
    QPushButton* m_resend;
    QPushButton* m_back;
};
