#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>
#include <memory>
#include <optional>

class DialogService;
class QLabel;
class QPlainTextEdit;

// Takes a document as pasted text: eight lines high and scrolling inside, at most 60000
// characters with a counter.
class PasteDialog final : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kMaxLength = 60000;

    explicit PasteDialog(const QString& title, QWidget* parent = nullptr);

    // The text as typed, white space and all.
    QString text() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void textChanged();

    QPlainTextEdit* m_field;
    QLabel* m_counter;
};

// Shows the dialog; completes with the text on "Save", none on "Cancel" or Escape.
QCoro::Task<std::optional<QString>> askPastedText(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                                  QString title);
