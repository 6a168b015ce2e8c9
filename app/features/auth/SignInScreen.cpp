/*
 * The credentials page, switching between sign-in and account creation through m_createAccount.
 * applyMode() rewrites the title, button texts and password autofill hint, and shows or hides the
 * agreement, privacy and forgot-password controls. updateButtons() enables submit from the busy
 * flag and, in creation mode, the agreement box. submit() validates both fields and then calls
 * signIn or signUp. "Forgot password" requests a reset code and routes to the reset page. Every
 * service call runs through screenAction with setBusy as its busy hook.
 */
#include "features/auth/SignInScreen.h"

#include "core/router/Routes.h"
#include "core/theme/MessageBar.h"
#include "core/theme/ScreenAction.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/AuthRepository.h"
#include "data/providers/AuthProviders.h"
#include "domain/account/AccountRules.h"
#include "features/auth/AuthField.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace {
// Each label is used for the page title, the window title and the submit button's text.
const QString kCreateAccount = QStringLiteral("Create account");
const QString kSignIn = QStringLiteral("Sign in");
using Widgets::ButtonRole;
} // namespace

SignInScreen::SignInScreen(Container& container, Router& router, bool createAccount, QWidget* parent)
    : QWidget(parent), m_auth(container.read(authRepositoryProvider)), m_router(router),
      m_createAccount(createAccount) {
    setObjectName(QStringLiteral("signInScreen"));

    m_email = new AuthField(QStringLiteral("email"), QStringLiteral("Email"));
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setAutofill(QStringLiteral("email"));
    m_email->setRule([](const QString& text) {
        return AccountRules::isValidEmail(text) ? QString() : QStringLiteral("Enter a valid email");
    });

    m_password = new AuthField(QStringLiteral("password"), QStringLiteral("Password"));
    m_password->setSecret(true);
    // Only a new password has a length rule; an existing one is for the service to judge.
    m_password->setRule([this](const QString& text) {
        return m_createAccount ? AccountRules::newPasswordProblem(text) : QString();
    });

    m_agree = new QCheckBox(QStringLiteral("I agree to the Terms and Privacy Policy"));
    m_agree->setObjectName(QStringLiteral("agreeCheck"));
    m_agree->setAccessibleName(m_agree->text());
    m_privacy = Widgets::button(QStringLiteral("privacyNoticeButton"),
                                QStringLiteral("Read the privacy notice"), ButtonRole::Text);
    m_submit = Widgets::button(QStringLiteral("submitButton"), kSignIn, ButtonRole::Filled);
    m_forgot = Widgets::button(QStringLiteral("forgotPasswordButton"), QStringLiteral("Forgot password?"),
                               ButtonRole::Text);
    // Left empty here; applyMode() fills in the text for the current mode.
    m_flip = Widgets::button(QStringLiteral("switchModeButton"), QString(), ButtonRole::Text);

    // Return in a field submits, as pressing the main button does.
    connect(m_email->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled())
            submit();
    });
    connect(m_password->edit(), &QLineEdit::returnPressed, this, [this] {
        if (m_submit->isEnabled())
            submit();
    });
    // Ticking or unticking the agreement re-evaluates whether submit is enabled.
    connect(m_agree, &QCheckBox::toggled, this, &SignInScreen::updateButtons);
    connect(m_submit, &QPushButton::clicked, this, &SignInScreen::submit);
    connect(m_forgot, &QPushButton::clicked, this, &SignInScreen::forgotPassword);
    connect(m_flip, &QPushButton::clicked, this, [this] {
        // Flipping keeps whatever is typed in both fields and only changes the mode.
        m_createAccount = !m_createAccount;
        applyMode();
    });
    QPointer<Router> r(&router);
    connect(m_privacy, &QPushButton::clicked, this, [r] {
        if (r)
            r->push(Routes::privacy);
    });

    // FormPage returns the title label, and applyMode() needs it, so it must run after this
    // assignment. The initial title is kSignIn, and applyMode() changes it in creation mode.
    m_title = FormPage::build(this, {m_email, m_password, m_agree, m_privacy, m_submit, m_forgot, m_flip},
                              kSignIn, &router);
    applyMode();
}

void SignInScreen::applyMode() {
    const QString title = m_createAccount ? kCreateAccount : kSignIn;
    Widgets::setLabelText(m_title, title);
    setWindowTitle(title);
    Widgets::setButtonText(m_submit, title);
    Widgets::setButtonText(m_flip, m_createAccount ? QStringLiteral("Already have an account? Sign in")
                                                   : QStringLiteral("New here? Create an account"));
    // Password managers are told whether to offer a stored password or to suggest a new one.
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
    // Busy disables submit in either mode. When idle, sign-in mode is always enabled, and creation
    // mode only once the agreement is ticked.
    m_submit->setEnabled(!m_busy && (!m_createAccount || m_agree->isChecked()));
    m_forgot->setEnabled(!m_busy);
}

void SignInScreen::submit() {
    if (m_busy)
        return;
    // Both fields are validated before either result is checked, so both messages can show at
    // once.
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
    // Only emptiness after trimming is checked, not the email rule; "   " shows the error, while
    // "abc" is sent.
    const QString email = m_email->text().trimmed();
    if (email.isEmpty()) {
        showError(this, QStringLiteral("Enter your email first."));
        return;
    }
    requestReset(email);
}

void SignInScreen::signIn(QString email, QString password) {
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [auth = m_auth, email, password] { return auth->signIn(email, password); });
}

void SignInScreen::signUp(QString email, QString password) {
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [auth = m_auth, email, password] { return auth->signUp(email, password); },
        [this](bool signedIn) {
            // No session yet: the service wants the address confirmed through the emailed link.
            if (!signedIn)
                MessageBar::show(this,
                                 QStringLiteral("Check your inbox to confirm your email, then sign in."));
        });
}

void SignInScreen::requestReset(QString email) {
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [auth = m_auth, email] { return auth->sendPasswordReset(email); },
        [router = QPointer<Router>(&m_router), email] {
            if (router)
                router->go(Routes::resetPasswordFor(email));
        });
}
