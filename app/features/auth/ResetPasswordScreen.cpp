/*
 * The password-reset page, built from four AuthFields and three buttons laid out by FormPage.
 * submit() validates every field, then changePassword() runs resetThenSignIn through screenAction.
 * On success that coroutine posts a message on the window and routes back to sign-in. resend()
 * asks for a fresh code for the address currently typed. setBusy() disables the buttons, and
 * m_busy blocks a second submit or resend while a call runs.
 */
#include "features/auth/ResetPasswordScreen.h"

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

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
using Widgets::ButtonRole;

// Runs to the end even when the page has gone: the window's message bar and the router outlive it,
// and a changed password is worth saying so.
QCoro::Task<void> resetThenSignIn(std::shared_ptr<AuthRepository> auth, QPointer<QWidget> window,
                                  QPointer<Router> router, QString email, QString code, QString password) {
    // The coroutine's by-value parameters live in its frame, so they outlive the page. If this
    // call throws, no message is shown and no navigation happens; the exception reaches
    // screenAction.
    co_await auth->resetPassword(email, code, password);
    // The window or router may have closed while the call was pending, so each is checked before
    // use.
    if (window)
        MessageBar::show(window, QStringLiteral("Password changed. Sign in with your new password."));
    if (router)
        router->go(Routes::signIn);
}
} // namespace

ResetPasswordScreen::ResetPasswordScreen(Container& container, Router& router, const QString& email,
                                         QWidget* parent)
    : QWidget(parent), m_auth(container.read(authRepositoryProvider)), m_router(router) {
    setObjectName(QStringLiteral("resetPasswordScreen"));

    auto* intro = new QLabel(QStringLiteral("If an account uses this email, we have sent it a code. Enter "
                                            "the code and choose a new password. If it has "
                                            "not arrived in a few minutes, check your spam or junk folder."));
    intro->setObjectName(QStringLiteral("resetIntro"));
    intro->setWordWrap(true);

    m_email = new AuthField(QStringLiteral("email"), QStringLiteral("Email"));
    // Prefilled from the route's email query.
    m_email->edit()->setText(email);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setAutofill(QStringLiteral("email"));
    m_email->setRule([](const QString& text) {
        return AccountRules::isValidEmail(text) ? QString() : QStringLiteral("Enter a valid email");
    });

    m_code = new AuthField(QStringLiteral("code"), QStringLiteral("Code from the email"));
    // The validator admits only digits, up to 8 of them; the rule then needs at least 6. So
    // "12345" fails with "Enter the code" and "123456" passes.
    m_code->edit()->setMaxLength(8);
    m_code->edit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_code->edit()));
    m_code->edit()->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_code->setAutofill(QStringLiteral("one-time-code"));
    m_code->setRule([](const QString& text) {
        return text.trimmed().size() < 6 ? QStringLiteral("Enter the code") : QString();
    });

    m_password = new AuthField(QStringLiteral("newPassword"), QStringLiteral("New password"));
    m_password->setSecret(true);
    m_password->setAutofill(QStringLiteral("new-password"));
    m_password->setRule(AccountRules::newPasswordProblem);

    m_again = new AuthField(QStringLiteral("newPasswordAgain"), QStringLiteral("New password again"));
    m_again->setSecret(true);
    m_again->setAutofill(QStringLiteral("new-password"));
    // The rule reads the first password's current text each time it runs and compares without
    // trimming, so a trailing space makes the two differ.
    m_again->setRule([this](const QString& text) {
        return text == m_password->text() ? QString() : QStringLiteral("The passwords do not match");
    });

    m_change = Widgets::button(QStringLiteral("changePasswordButton"), QStringLiteral("Change password"),
                               ButtonRole::Filled);
    m_resend = Widgets::button(QStringLiteral("sendNewCodeButton"), QStringLiteral("Send a new code"),
                               ButtonRole::Text);
    m_back = Widgets::button(QStringLiteral("backToSignInButton"), QStringLiteral("Back to sign in"),
                             ButtonRole::Text);

    connect(m_change, &QPushButton::clicked, this, &ResetPasswordScreen::submit);
    // Return in any field submits, but only while the change button is enabled, so never during a
    // call.
    for (AuthField* field : {m_email, m_code, m_password, m_again})
        connect(field->edit(), &QLineEdit::returnPressed, this, [this] {
            if (m_change->isEnabled())
                submit();
        });
    // The address is sent as typed, without running the email rule.
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(m_email->text()); });
    QPointer<Router> r(&router);
    connect(m_back, &QPushButton::clicked, this, [r] {
        if (r)
            r->go(Routes::signIn);
    });

    FormPage::build(this, {intro, m_email, m_code, m_password, m_again, m_change, m_resend, m_back},
                    QStringLiteral("Reset password"), &router);
}

void ResetPasswordScreen::setBusy(bool busy) {
    m_busy = busy;
    // Only the buttons are disabled; the fields stay editable while a call runs.
    m_change->setEnabled(!busy);
    m_resend->setEnabled(!busy);
    m_back->setEnabled(!busy);
}

void ResetPasswordScreen::submit() {
    if (m_busy)
        return;
    bool valid = true;
    // validate() comes before the &&, so every field runs its rule and shows its message even
    // after an earlier one fails.
    for (AuthField* field : {m_email, m_code, m_password, m_again})
        valid = field->validate() && valid;
    if (!valid)
        return;
    changePassword(m_email->text(), m_code->text(), m_password->text());
}

void ResetPasswordScreen::changePassword(QString email, QString code, QString password) {
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [auth = m_auth, window = QPointer<QWidget>(window()), router = QPointer<Router>(&m_router), email,
         code, password] { return resetThenSignIn(auth, window, router, email, code, password); });
}

void ResetPasswordScreen::resend(QString email) {
    // Guards the typed address against a request that is already running.
    if (m_busy)
        return;
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [auth = m_auth, email] { return auth->sendPasswordReset(email); },
        [this] { MessageBar::show(this, QStringLiteral("A new code is on its way.")); });
}
