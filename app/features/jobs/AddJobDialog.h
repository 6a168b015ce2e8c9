#pragma once

#include "domain/questions/BankRecords.h"

#include <QCoroTask>
#include <QDialog>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class DialogService;
class QComboBox;
class QLineEdit;

// What "Add" closes with: the fields as typed and the codes chosen (none when not chosen).
struct NewJob {
    QString jobTitle;
    QString employer;
    std::optional<QString> pathway;
    std::optional<QString> specialty;
};

// "Add a job": the job title, the employing trust or board, the pathway and the specialty.
// "Add" closes with yes only when a job title was typed.
class AddJobDialog final : public QDialog {
    Q_OBJECT
  public:
    AddJobDialog(const QList<Specialty>& specialties, QWidget* parent = nullptr);

    NewJob job() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QLineEdit* m_title;
    QLineEdit* m_employer;
    QComboBox* m_pathway;
    QComboBox* m_specialty;
};

// Shows the dialog; completes with the new job on "Add" with a title, none otherwise.
QCoro::Task<std::optional<NewJob>> askNewJob(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                             QList<Specialty> specialties);
