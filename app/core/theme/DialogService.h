#pragma once

#include "core/container/Container.h"

#include <QCoroTask>
#include <QString>
#include <deque>
#include <optional>

class BottomSheet;
class QDialog;

// Shows dialogs and sheets without a nested event loop and completes when they close. Tests can
// answer the next ones in advance; an answered dialog is never shown.
class DialogService {
  public:
    // Completes with the sheet's choice, or none when it was dismissed. Takes ownership.
    QCoro::Task<std::optional<QString>> choose(BottomSheet* sheet);
    // Completes with the dialog's result code. Takes ownership.
    QCoro::Task<int> run(QDialog* dialog);

    void answerNextChoice(std::optional<QString> choice) { m_choices.push_back(std::move(choice)); }
    void answerNextDialog(int result) { m_results.push_back(result); }
    // How many sheets and dialogs were asked for, answered in advance or shown.
    int asked() const { return m_asked; }

  private:
    std::deque<std::optional<QString>> m_choices;
    std::deque<int> m_results;
    int m_asked = 0;
};

extern const Provider<DialogService> dialogServiceProvider;
