#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;

// A labelled text field of the account forms with its own rule: the rule runs only when the
// form is submitted, and its message shows under the field until the next check.
class AuthField final : public QWidget {
    Q_OBJECT
  public:
    // Returns the message to show, or an empty text when the value is valid.
    using Rule = std::function<QString(const QString& text)>;

    AuthField(const QString& name, const QString& label, QWidget* parent = nullptr);

    QLineEdit* edit() const { return m_edit; }
    QString text() const;
    void setRule(Rule rule) { m_rule = std::move(rule); }
    // The hint given to password managers and the platform ("email", "password", "new-password",
    // "one-time-code").
    void setAutofill(const QString& hint);
    // Hides the typed text (passwords).
    void setSecret(bool secret);

    // Runs the rule, shows or clears its message, and answers whether the value is valid.
    bool validate();
    void clearError();
    QString error() const;

  private:
    QLineEdit* m_edit;
    QLabel* m_error;
    Rule m_rule;
};
