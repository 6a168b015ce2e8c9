#include "features/auth/SignInScreen.h"

#include "backend/BackendClient.h"
#include "core/router/Location.h"
#include "core/theme/AppTheme.h"
#include "core/theme/FormPage.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/AuthRepository.h"
#include "data/providers/AuthProviders.h"
#include "features/auth/AuthField.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
const QString kCreateAccount = QStringLiteral("Create account");
const QString kSignIn = QStringLiteral("Sign in");

QPushButton* button(const QString& name, const QString& text, void (*style)(QPushButton*)) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAccessibleName(text);
    style(b);
    return b;
}

void setLabel(QPushButton* b, const QString& text) {
    b->setText(text);
    b->setAccessibleName(text);
}
} // namespace

SignInScreen::SignInScreen(Container& container, Router& router, bool createAccount, QWidget* parent)
    : QWidget(parent), m_auth(container.read(authRepositoryProvider)), m_router(router),
      m_createAccount(createAccount) {
    setObjectName(QStringLiteral("signInScreen"));

    m_email = new AuthField(QStringLiteral("email"), QStringLiteral("Email"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setAutofill(QStringLiteral("email"));
    m_email->setRule([](const QString& text) {
        return isValidEmail(text) ? QString() : QStringLiteral("Enter a valid email");
    });

    m_password = new AuthField(QStringLiteral("password"), QStringLiteral("Password"));
    m_password->setSecret(true);
    // Only a new password has a length rule; an existing one is for the service to judge.
    m_password->setRule([this](const QString& text) {
        return m_createAccount && text.size() < 10 ? QStringLiteral("At least 10 characters") : QString();
    });

    m_agree = new QCheckBox(QStringLiteral("I agree to the Terms and Privacy Policy"));
    m_agree->setObjectName(QStringLiteral("agreeCheck"));
    m_agree->setAccessibleName(m_agree->text());
    m_privacy = button(QStringLiteral("privacyNoticeButton"), QStringLiteral("Read the privacy notice"),
                       AppTheme::makeText);
    m_submit = button(QStringLiteral("submitButton"), kSignIn, AppTheme::makeFilled);
    m_forgot = button(QStringLiteral("forgotPasswordButton"), QStringLiteral("Forgot password?"),
                      AppTheme::makeText);
    m_flip = button(QStringLiteral("switchModeButton"), QString(), AppTheme::makeText);

    // Return in a field submits, as pressing the main button does.
    connect(m_email->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled())
            submit();
    });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled())
            submit();
    });
    connect(m_agree, &QCheckBox::toggled, this, &SignInScreen::updateButtons);
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::submit);
    connect(m_forgot, &QPushButton::clicked, this, &SignInScreen::forgotPassword);
    connect(m_flip, &QPushButton::clicked, this, [this] {
        m_createAccount = !m_createAccount;
        applyMode();
    });
    QPointer<Router> r(&router);
    connect(m_privacy, &QPushButton::clicked, this, [r] {
        if (r)
            r->push(QStringLiteral("/privacy"));
    });

    FormPage::build(this, {m_email, m_password, m_agree, m_privacy, m_submit, m_forgot, m_flip}, kSignIn,
                    &router);
    m_title = findChild<QLabel*>(QStringLiteral("appBarTitle"));
    applyMode();
}

void SignInScreen::applyMode() {
    const QString title = m_createAccount ? kCreateAccount : kSignIn;
    if (m_title) {
        m_title->setText(title);
        m_title->setAccessibleName(title);
    }
    setWindowTitle(title);
    setLabel(m_submit, title);
    setLabel(m_flip, m_createAccount ? QStringLiteral("Already have an account? Sign in")
                                     : QStringLiteral("New here? Create an account"));
    m_password->setAutofill(m_createAccount ? QStringLiteral("new-password") : QStringLiteral("password"));
    m_agree->setVisible(m_createAccount);
    m_privacy->setVisible(m_createAccount);
    m_forgot->setVisible(!m_createAccount);
    // A message from the other mode's rules would no longer be true.
    m_email->clearError();
    m_password->clearError();
    updateButtons();
}

void SignInScreen::setBusy(bool busy) {
    m_busy = busy;
    updateButtons();
}

void SignInScreen::updateButtons() {
    m_submit->setEnabled(!m_busy && (!m_createAccount || m_agree->isChecked()));
    m_forgot->setEnabled(!m_busy);
}

void SignInScreen::submit() {
    if (m_busy)
        return;
    const bool emailOk = m_email->validate();
    const bool passwordOk = m_password->validate();
    if (!emailOk || !passwordOk)
        return;
    if (m_createAccount)
        signUp(m_email->text(), m_password->text());
    else
        signIn(m_email->text(), m_password->text());
}

void SignInScreen::forgotPassword() {
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        showError(this, QStringLiteral("Enter your email first."));
        return;
    }
    requestReset(email);
}

QCoro::Task<void> SignInScreen::signIn(QString email, QString password) {
    QPointer<SignInScreen> self(this);
    auto auth = m_auth;
    setBusy(true);
    try {
        co_await auth->signIn(email, password);
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> SignInScreen::signUp(QString email, QString password) {
    QPointer<SignInScreen> self(this);
    auto auth = m_auth;
    setBusy(true);
    try {
        co_await auth->signUp(email, password);
        // No session yet: the service wants the address confirmed through the emailed link.
        if (self && !auth->session())
            MessageBar::show(this, QStringLiteral("Check your inbox to confirm your email, then sign in."));
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> SignInScreen::requestReset(QString email) {
    QPointer<SignInScreen> self(this);
    auto auth = m_auth;
    QPointer<Router> router(&m_router);
    setBusy(true);
    try {
        co_await auth->sendPasswordReset(email);
        if (self && router) {
            const Location target =
                Location::parse(QStringLiteral("/reset-password")).withQuery(QStringLiteral("email"), email);
            router->go(target.toString());
        }
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (self)
        setBusy(false);
}
