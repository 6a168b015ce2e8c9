/*
 * A modal dialog that deletes the account only after the user types the confirmation word. Typing
 * re-runs update(), which enables the red confirm button only when confirms() accepts the text. A
 * click runs the stored DeleteAction through runBusy, with setBusy as its busy hook. While m_busy
 * is set, update() disables every control and swaps the button label for the spinner, and reject()
 * refuses to close. Success clears the flag and accepts; a failure is shown over the parent window
 * and the dialog stays open with the typed text.
 */
#include "features/account/DeleteAccountDialog.h"

#include "core/async/BusyAction.h"
#include "core/theme/AppTheme.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Serves as the confirm button's text, its accessible name, and the label update() puts back when
// busy ends.
const QString kDeleteLabel = QStringLiteral("Delete account");
}

// m_spinner is built with m_confirm as its parent, so m_confirm must be declared before m_spinner
// for the initialiser list to hand it a constructed button.
DeleteAccountDialog::DeleteAccountDialog(DeleteAction deleteAccount, QWidget* parent)
    : QDialog(parent), m_delete(std::move(deleteAccount)), m_field(new QLineEdit(this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_confirm(new QPushButton(kDeleteLabel, this)), m_spinner(new Spinner(20, m_confirm)) {
    setObjectName(QStringLiteral("deleteAccountDialog"));
    const QString title = QStringLiteral("Delete your account?");
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(420);
    setStyleSheet(QStringLiteral("QDialog#deleteAccountDialog { background: #FFFFFF; }"));

    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("deleteAccountTitle"));
    heading->setProperty("role", QStringLiteral("title"));
    auto* text =
        new QLabel(QStringLiteral("Your account, CV, profile, USPs, job documents, practice answers and "
                                  "feedback are deleted for good."),
                   this);
    text->setObjectName(QStringLiteral("deleteAccountText"));
    text->setWordWrap(true);

    const QString fieldLabel = QStringLiteral("Type DELETE to confirm");
    auto* label = new QLabel(fieldLabel, this);
    label->setBuddy(m_field);
    m_field->setObjectName(QStringLiteral("deleteConfirmField"));
    m_field->setAccessibleName(fieldLabel);
    m_field->setPlaceholderText(fieldLabel);
    // A confirmation word must be typed as it is: no prediction or automatic capitals.
    m_field->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhSensitiveData);

    m_cancel->setObjectName(QStringLiteral("cancelDeleteButton"));
    m_cancel->setAccessibleName(QStringLiteral("Cancel"));
    AppTheme::makeText(m_cancel);
    // With auto-default off on both buttons, Return in the field does not press either one as the
    // dialog's default.
    m_cancel->setAutoDefault(false);
    m_confirm->setObjectName(QStringLiteral("confirmDeleteButton"));
    m_confirm->setAccessibleName(kDeleteLabel);
    AppTheme::compactButton(m_confirm);
    m_confirm->setStyleSheet(QStringLiteral("QPushButton { background: #B3261E; color: #FFFFFF; }"
                                            "QPushButton:disabled { background: #E3EDF9; color: #8193B2; }"));
    m_confirm->setAutoDefault(false);
    // Pins the width to the labelled size, so the button keeps its width when update() empties its
    // text during a deletion.
    m_confirm->setMinimumWidth(m_confirm->sizeHint().width());
    // The layout placed on the button itself centres the spinner over the button's face.
    auto* spinnerRow = new QHBoxLayout(m_confirm);
    spinnerRow->setContentsMargins(0, 0, 0, 0);
    spinnerRow->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addWidget(text);
    column->addWidget(label);
    column->addWidget(m_field);
    column->addLayout(buttons);

    connect(m_field, &QLineEdit::textChanged, this, &DeleteAccountDialog::update);
    connect(m_cancel, &QPushButton::clicked, this, &DeleteAccountDialog::reject);
    // Checks the busy flag and the word again instead of relying only on the button's enabled
    // state.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_busy && confirms(m_field->text()))
            runDelete();
    });
    // Sets the starting state: the field is empty, so confirm starts disabled.
    update();
}

bool DeleteAccountDialog::confirms(const QString& typed) {
    // For example, "  delete " trims to "delete" and upper-cases to "DELETE", so it confirms;
    // "DELETED" or "DEL ETE" does not.
    return typed.trimmed().toUpper() == QLatin1String(kConfirmWord);
}

void DeleteAccountDialog::reject() {
    // Escape or the window's close button must not leave a deletion running unseen.
    if (!m_busy)
        QDialog::reject();
}

void DeleteAccountDialog::update() {
    m_field->setEnabled(!m_busy);
    m_cancel->setEnabled(!m_busy);
    m_confirm->setEnabled(!m_busy && confirms(m_field->text()));
    // With the text empty, only the spinner shows on the button while the deletion runs.
    m_confirm->setText(m_busy ? QString() : kDeleteLabel);
    m_spinner->setVisible(m_busy);
}

void DeleteAccountDialog::setBusy(bool busy) {
    m_busy = busy;
    update();
}

void DeleteAccountDialog::runDelete() {
    // The failure hook can run after the dialog has gone, so it holds a guarded pointer and shows
    // the error on the parent window, or on the dialog when there is no parent.
    QPointer<DeleteAccountDialog> self(this);
    runBusy(
        this,
        BusyHooks{[this](bool busy) { setBusy(busy); },
                  [self](std::exception_ptr failure) {
                      if (self)
                          showError(self->parentWidget() ? self->parentWidget() : self.data(), failure);
                  }},
        [action = m_delete] { return action(); },
        [this] {
            // Closing is what the user asked for; the gate then leaves the signed-in pages by itself.
            m_busy = false;
            // Because m_busy is already false, the dialog does not close in the busy state.
            accept();
        });
}
