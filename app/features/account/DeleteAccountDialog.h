#pragma once

#include <QCoroTask>
#include <QDialog>
#include <functional>

class QLineEdit;
class QPushButton;
class Spinner;

// Asks for the word DELETE before deleting the account for good. While the deletion runs nothing
// in the dialog can be used; a failure leaves it open with the typed word, ready to retry.
class DeleteAccountDialog final : public QDialog {
    Q_OBJECT
  public:
    using DeleteAction = std::function<QCoro::Task<void>()>;
    DeleteAccountDialog(DeleteAction deleteAccount, QWidget* parent);

    static constexpr const char* kConfirmWord = "DELETE";
    // Whether the typed text confirms (trimmed, any case).
    static bool confirms(const QString& typed);
    bool busy() const { return m_busy; }

  public Q_SLOTS:
    void reject() override;

  private:
    void update();
    void setBusy(bool busy);
    void runDelete();

    DeleteAction m_delete;
    QLineEdit* m_field;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
    Spinner* m_spinner;
    bool m_busy = false;
};
