#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QVBoxLayout;

// A question with two answers: the dismissing one rejects (as Escape does), the confirming one,
// in the compact filled style, accepts. The body scrolls when it is long; pages may add their own
// controls under it (a link to a notice, say).
class ConfirmDialog final : public QDialog {
    Q_OBJECT
  public:
    ConfirmDialog(const QString& objectName, const QString& title, const QString& body,
                  const QString& dismiss, const QString& confirm, QWidget* parent = nullptr);

    // Adds `widget` under the body, inside the scrolling part.
    void addToBody(QWidget* widget);
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* dismissButton() const { return m_dismiss; }

  private:
    QVBoxLayout* m_body;
    QPushButton* m_dismiss;
    QPushButton* m_confirm;
};
