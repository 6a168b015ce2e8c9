#include "features/auth/ResetPasswordScreen.h"

#include "core/theme/AppTheme.h"
#include "core/theme/FormPage.h"
#include "core/theme/MessageBar.h"
#include "core/ui/Router.h"
#include "data/AuthRepository.h"
#include "data/providers/AuthProviders.h"
#include "features/auth/AuthField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
QPushButton* button(const QString& name, const QString& text, void (*style)(QPushButton*)) {
    auto* b = new QPushButton(text);
    b->setObjectName(name);
    b->setAccessibleName(text);
    style(b);
    return b;
}

QString newPasswordRule(const QString& text) {
    return text.size() < 10 ? QStringLiteral("At least 10 characters") : QString();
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
    m_email->edit()->setText(email);
    m_email->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_email->setAutofill(QStringLiteral("email"));
    m_email->setRule([](const QString& text) {
        return isValidEmail(text) ? QString() : QStringLiteral("Enter a valid email");
    });

    m_code = new AuthField(QStringLiteral("code"), QStringLiteral("Code from the email"));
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
    m_password->setRule(newPasswordRule);

    m_again = new AuthField(QStringLiteral("newPasswordAgain"), QStringLiteral("New password again"));
    m_again->setSecret(true);
    m_again->setAutofill(QStringLiteral("new-password"));
    m_again->setRule([this](const QString& text) {
        return text == m_password->text() ? QString() : QStringLiteral("The passwords do not match");
    });

    m_change = button(QStringLiteral("changePasswordButton"), QStringLiteral("Change password"),
                      AppTheme::makeFilled);
    m_resend =
        button(QStringLiteral("sendNewCodeButton"), QStringLiteral("Send a new code"), AppTheme::makeText);
    m_back =
        button(QStringLiteral("backToSignInButton"), QStringLiteral("Back to sign in"), AppTheme::makeText);

    connect(m_change, &QPushButton::clicked, this, &ResetPasswordScreen::submit);
    for (AuthField* field : {m_email, m_code, m_password, m_again})
        connect(field->edit(), &QLineEdit::returnPressed, this, [this] {
            if (m_change->isEnabled())
                submit();
        });
    connect(m_resend, &QPushButton::clicked, this, [this] { resend(m_email->text()); });
    QPointer<Router> r(&router);
    connect(m_back, &QPushButton::clicked, this, [r] {
        if (r)
            r->go(QStringLiteral("/sign-in"));
    });

    FormPage::build(this, {intro, m_email, m_code, m_password, m_again, m_change, m_resend, m_back},
                    QStringLiteral("Reset password"), &router);
}

void ResetPasswordScreen::setBusy(bool busy) {
    m_busy = busy;
    m_change->setEnabled(!busy);
    m_resend->setEnabled(!busy);
    m_back->setEnabled(!busy);
}

void ResetPasswordScreen::submit() {
    if (m_busy)
        return;
    bool valid = true;
    for (AuthField* field : {m_email, m_code, m_password, m_again})
        valid = field->validate() && valid;
    if (!valid)
        return;
    changePassword(m_email->text(), m_code->text(), m_password->text());
}

QCoro::Task<void> ResetPasswordScreen::changePassword(QString email, QString code, QString password) {
    QPointer<ResetPasswordScreen> self(this);
    auto auth = m_auth;
    // Held before waiting: the window's message bar and the router outlive this page.
    QPointer<QWidget> window(this->window());
    QPointer<Router> router(&m_router);
    setBusy(true);
    try {
        co_await auth->resetPassword(email, code, password);
        if (window)
            MessageBar::show(window, QStringLiteral("Password changed. Sign in with your new password."));
        if (router)
            router->go(QStringLiteral("/sign-in"));
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (self)
        setBusy(false);
}

QCoro::Task<void> ResetPasswordScreen::resend(QString email) {
    if (m_busy)
        co_return;
    QPointer<ResetPasswordScreen> self(this);
    auto auth = m_auth;
    setBusy(true);
    try {
        co_await auth->sendPasswordReset(email);
        if (self)
            MessageBar::show(this, QStringLiteral("A new code is on its way."));
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (self)
        setBusy(false);
}
