#pragma once

#include <QWidget>
#include <memory>

class AuthField;
class AuthRepository;
class Container;
class QCheckBox;
class QLabel;
class QPushButton;
class Router;

// The one page where credentials are typed, in two modes: sign-in and account creation. A
// successful sign-in never navigates from here; the session gate moves the user on.
class SignInScreen final : public QWidget {
    Q_OBJECT
  public:
    SignInScreen(Container& container, Router& router, bool createAccount, QWidget* parent = nullptr);

    bool createAccountMode() const { return m_createAccount; }
    bool busy() const { return m_busy; }

  private:
    void applyMode();
    void setBusy(bool busy);
    void updateButtons();
    void submit();
    void forgotPassword();
    void signIn(QString email, QString password);
    void signUp(QString email, QString password);
    void requestReset(QString email);

    std::shared_ptr<AuthRepository> m_auth;
    Router& m_router;
    bool m_createAccount;
    bool m_busy = false;
    QLabel* m_title = nullptr;
    AuthField* m_email;
    AuthField* m_password;
    QCheckBox* m_agree;
    QPushButton* m_privacy;
    QPushButton* m_submit;
    QPushButton* m_forgot;
    QPushButton* m_flip;
};
