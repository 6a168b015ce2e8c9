/*
 * The two-step verification page. At first only "Send code" shows. send() asks
 * VerificationRepository for a code; on success it reveals the note, code field, verify and resend
 * controls, and starts a resend countdown. The countdown advances through one-second clock
 * callbacks, each scheduling the next, and resend stays disabled until it reaches zero. The sixth
 * typed digit, the verify button or Return runs verify(), which checks the code and then refreshes
 * the session gate. m_busy is shared by sending and verifying, so only one of them runs at a time.
 */
#include "features/auth/VerifyScreen.h"

#include "core/router/SessionGate.h"
#include "core/theme/MessageBar.h"
#include "core/theme/ScreenAction.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "data/AuthRepository.h"
#include "data/VerificationRepository.h"
#include "data/providers/AuthProviders.h"
#include "data/providers/CoreProviders.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {
// Serves as the field's maximum length, the count that triggers an automatic check, and the length
// verify() requires.
constexpr int kCodeLength = 6;
using Widgets::ButtonRole;

QCoro::Task<void> verifyThenRefresh(std::shared_ptr<VerificationRepository> verification,
                                    std::shared_ptr<SessionGate> gate, QString code, QString purpose) {
    // If the code is rejected, this throws and the gate is never refreshed.
    co_await verification->verify(code, purpose);
    // The gate turns ready and the router leaves this page by itself.
    co_await gate->refresh();
}
} // namespace

VerifyScreen::VerifyScreen(Container& container, QString purpose, QWidget* parent)
    : QWidget(parent), m_verification(container.read(verificationRepositoryProvider)),
      m_auth(container.read(authRepositoryProvider)), m_gate(container.read(sessionGateProvider)),
      m_clock(*container.read(platformProvider)->clock), m_purpose(std::move(purpose)) {
    setObjectName(QStringLiteral("verifyScreen"));

    auto* intro = new QLabel(QStringLiteral(
        "For your security we email you a one-time code every time you sign in on a new session."));
    intro->setObjectName(QStringLiteral("verifyIntro"));
    intro->setWordWrap(true);

    m_send =
        Widgets::button(QStringLiteral("sendCodeButton"), QStringLiteral("Send code"), ButtonRole::Filled);

    m_sentNote = new QLabel;
    m_sentNote->setObjectName(QStringLiteral("codeSentNote"));
    m_sentNote->setWordWrap(true);

    m_code = new QLineEdit;
    m_code->setObjectName(QStringLiteral("codeEdit"));
    m_code->setAccessibleName(QStringLiteral("Code"));
    m_code->setMaxLength(kCodeLength);
    m_code->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_code));
    m_code->setAlignment(Qt::AlignCenter);
    // The placeholder has six characters, one for each digit of the code.
    m_code->setPlaceholderText(QStringLiteral("\u2022\u2022\u2022\u2022\u2022\u2022"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText);
    m_code->setProperty("autofill", QStringLiteral("one-time-code"));
    QFont codeFont = m_code->font();
    codeFont.setPixelSize(28);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    m_code->setFont(codeFont);

    m_verify = Widgets::button(QStringLiteral("verifyButton"), QStringLiteral("Verify"), ButtonRole::Filled);
    m_resend =
        Widgets::button(QStringLiteral("resendButton"), QStringLiteral("Resend code"), ButtonRole::Text);
    m_signOut =
        Widgets::button(QStringLiteral("signOutButton"), QStringLiteral("Sign out"), ButtonRole::Text);

    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(m_resend, &QPushButton::clicked, this, [this] { send(); });
    connect(m_verify, &QPushButton::clicked, this, [this] { verify(); });
    // clear() in the failure hook also fires this, but an empty text never reaches the length
    // check.
    connect(m_code, &QLineEdit::textChanged, this, &VerifyScreen::verifyIfComplete);
    connect(m_code, &QLineEdit::returnPressed, this, [this] {
        if (m_verify->isEnabled())
            verify();
    });
    connect(m_signOut, &QPushButton::clicked, this, [this] { signOut(); });

    FormPage::build(this, {intro, m_send, m_sentNote, m_code, m_verify, m_resend, m_signOut},
                    QStringLiteral("Two-step verification"));
    updateControls();
}

VerifyScreen::~VerifyScreen() {
    // Cancels any pending tick when the page is destroyed; the callback also checks its guarded
    // pointer.
    m_tick.cancel();
}

void VerifyScreen::setBusy(bool busy) {
    m_busy = busy;
    updateControls();
}

void VerifyScreen::updateControls() {
    // m_sent decides which set of controls shows: before a code is sent only Send, afterwards the
    // note, field, verify and resend.
    m_send->setVisible(!m_sent);
    m_send->setEnabled(!m_busy);
    m_sentNote->setVisible(m_sent);
    m_code->setVisible(m_sent);
    m_verify->setVisible(m_sent);
    m_resend->setVisible(m_sent);
    // Verify is not gated on the code's length here; verify() checks the length itself.
    m_verify->setEnabled(!m_busy);
    m_resend->setEnabled(!m_busy && m_secondsLeft == 0);
    // With 30 seconds left, resend reads "Resend in 30 s" and is disabled; at 0 it reads "Resend
    // code".
    const QString resend = m_secondsLeft == 0 ? QStringLiteral("Resend code")
                                              : QStringLiteral("Resend in %1 s").arg(m_secondsLeft);
    Widgets::setButtonText(m_resend, resend);
}

void VerifyScreen::startCountdown(int seconds) {
    // Cancelling first means a send that restarts the countdown never leaves two ticks running.
    m_tick.cancel();
    m_secondsLeft = seconds;
    // With a zero count, no tick is scheduled and resend is enabled at once.
    if (seconds > 0) {
        QPointer<VerifyScreen> self(this);
        m_tick = m_clock.after(std::chrono::seconds(1), [self] {
            if (self)
                self->tick();
        });
    }
    updateControls();
}

void VerifyScreen::tick() {
    // Counting down from 3 goes 3, 2, 1; the tick at 1 sets zero and stops rather than scheduling
    // another.
    if (m_secondsLeft <= 1) {
        m_tick.cancel();
        m_secondsLeft = 0;
        updateControls();
        return;
    }
    // One tick at a time: the next is scheduled from this one, so at most one is ever pending.
    startCountdown(m_secondsLeft - 1);
}

void VerifyScreen::verifyIfComplete() {
    // Only an exact length triggers a check, which with the maximum length at 6 means the sixth
    // digit.
    if (m_code->text().size() == kCodeLength)
        verify();
}

void VerifyScreen::send() {
    if (m_busy)
        return;
    screenAction(
        this, [this](bool busy) { setBusy(busy); },
        [verification = m_verification, purpose = m_purpose] { return verification->send(purpose); },
        [this](OtpSent sent) {
            // The address the service reports the code was sent to is the one the note shows.
            m_sentTo = sent.to;
            m_sent = true;
            m_sentNote->setText(
                QStringLiteral("Code sent to ") + m_sentTo +
                QStringLiteral(". It expires in 5 minutes. Not there? Check your spam or junk folder."));
            // resendAfter is a duration in seconds, narrowed to an int for the countdown.
            startCountdown(static_cast<int>(sent.resendAfter.count()));
            m_code->setFocus();
        });
}

void VerifyScreen::verify() {
    // A sixth digit typed while a check runs must not start a second, overlapping one.
    if (m_busy || m_code->text().size() != kCodeLength)
        return;
    // The failure hook holds a guarded pointer because the page may be gone when a failure
    // arrives.
    QPointer<VerifyScreen> self(this);
    runBusy(this,
            BusyHooks{[this](bool busy) { setBusy(busy); },
                      [self](std::exception_ptr failure) {
                          if (!self)
                              return;
                          // Emptied so that the next six digits start a new attempt.
                          self->m_code->clear();
                          showError(self.data(), failure);
                      }},
            [verification = m_verification, gate = m_gate, code = m_code->text(), purpose = m_purpose] {
                return verifyThenRefresh(verification, gate, code, purpose);
            });
}

QCoro::Task<void> VerifyScreen::signOut() {
    // A local copy keeps the repository alive in the coroutine frame, even if the page is
    // destroyed during the await.
    auto auth = m_auth;
    try {
        co_await auth->signOut();
    } catch (...) {
        // The gate decides what shows next; a failed sign-out is not worth a message here.
    }
}
