/*
 * Each call counts itself first. It then either pops the oldest pre-set answer and deletes the
 * dialog unshown, or opens the dialog window-modally and suspends until finished fires.
 */
#include "core/theme/DialogService.h"

#include "core/theme/BottomSheet.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>

const Provider<DialogService> dialogServiceProvider{
    [](Container&) { return std::make_shared<DialogService>(); }};

QCoro::Task<std::optional<QString>> DialogService::choose(BottomSheet* sheet) {
    ++m_asked;
    if (!m_choices.empty()) {
        std::optional<QString> answer = m_choices.front();
        m_choices.pop_front();
        sheet->deleteLater();
        co_return answer;
    }
    QPointer<BottomSheet> guard(sheet);
    // Deleted only after its choice is read: the wait may resume after a deferred delete would
    // already have run.
    sheet->open();
    co_await qCoro(sheet, &QDialog::finished);
    std::optional<QString> choice;
    // A cleared guard means the sheet was destroyed during the wait, and the result is no choice.
    if (guard) {
        choice = guard->choice();
        guard->deleteLater();
    }
    co_return choice;
}

QCoro::Task<int> DialogService::run(QDialog* dialog) {
    ++m_asked;
    if (!m_results.empty()) {
        const int answer = m_results.front();
        m_results.pop_front();
        dialog->deleteLater();
        co_return answer;
    }
    QPointer<QDialog> guard(dialog);
    dialog->open();
    // The result is the code carried by finished, as set by accept, reject or done.
    const int result = co_await qCoro(dialog, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return result;
}
