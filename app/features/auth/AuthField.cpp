/*
 * A labelled line edit with an error label beneath it, stacked in one column that has no margins.
 * Every child's object name is built from the given name. validate() runs the optional rule and
 * shows its message under the field, and also sets it as the edit's accessible description.
 * clearError() undoes all three. error() reports the message only while the label is visible.
 */
#include "features/auth/AuthField.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

AuthField::AuthField(const QString& name, const QString& label, QWidget* parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_error(new QLabel(this)) {
    // For the name "email" this gives emailField, emailLabel, emailEdit and emailError.
    setObjectName(name + QStringLiteral("Field"));
    auto* caption = new QLabel(label, this);
    caption->setObjectName(name + QStringLiteral("Label"));
    caption->setBuddy(m_edit);
    m_edit->setObjectName(name + QStringLiteral("Edit"));
    m_edit->setAccessibleName(label);
    m_edit->setClearButtonEnabled(false);
    m_error->setObjectName(name + QStringLiteral("Error"));
    m_error->setProperty("role", QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->hide();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption);
    column->addWidget(m_edit);
    column->addWidget(m_error);
}

QString AuthField::text() const {
    return m_edit->text();
}

void AuthField::setAutofill(const QString& hint) {
    // Kept only as a dynamic "autofill" property on the edit, for other code to read.
    m_edit->setProperty("autofill", hint);
}

void AuthField::setSecret(bool secret) {
    m_edit->setEchoMode(secret ? QLineEdit::Password : QLineEdit::Normal);
    // Turning secrecy off restores the echo mode, but the added input hints stay.
    if (secret)
        m_edit->setInputMethodHints(m_edit->inputMethodHints() | Qt::ImhHiddenText | Qt::ImhSensitiveData |
                                    Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
}

bool AuthField::validate() {
    // A field without a rule always counts as valid.
    const QString message = m_rule ? m_rule(m_edit->text()) : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
    // A screen reader hears the problem together with the field.
    m_edit->setAccessibleDescription(message);
    return message.isEmpty();
}

void AuthField::clearError() {
    m_error->clear();
    m_error->hide();
    m_edit->setAccessibleDescription(QString());
}

QString AuthField::error() const {
    // A hidden label counts as no error, whatever text it still holds.
    return m_error->isHidden() ? QString() : m_error->text();
}
