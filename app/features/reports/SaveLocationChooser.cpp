/*
 * Provides the default SaveLocationChooser, which asks for a PDF path using a save-mode file
 * dialog run through the container's dialog service and completes with the chosen path or nothing.
 */
#include "features/reports/SaveLocationChooser.h"

#include "core/theme/DialogService.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

namespace {
QCoro::Task<std::optional<QString>> askForPdfPath(std::shared_ptr<DialogService> dialogs,
                                                  QPointer<QWidget> parent, QString suggestedPath) {
    // The dialog sits over the parent's top-level window, or has no parent if the widget is null
    // or already gone.
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, QStringLiteral("Save report as PDF"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("PDF documents (*.pdf)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    // The suggested path is split: its directory becomes the starting folder and its file name is
    // preselected.
    dialog->setDirectory(QFileInfo(suggestedPath).absolutePath());
    dialog->selectFile(QFileInfo(suggestedPath).fileName());
    // The service deletes the dialog later; its choice is read as soon as it closes.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await dialogs->run(dialog);
    // A rejected dialog, one the service has already deleted, or no selection all count as cancel.
    // The guard protects against reading from a deleted dialog.
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    // Only the first selected file is used.
    co_return guard->selectedFiles().constFirst();
}
} // namespace

const Provider<SaveLocationChooser> saveLocationChooserProvider{[](Container& c) {
    auto dialogs = c.read(dialogServiceProvider);
    return std::make_shared<SaveLocationChooser>(
        SaveLocationChooser{[dialogs](QWidget* parent, QString suggested) {
            return askForPdfPath(dialogs, QPointer<QWidget>(parent), std::move(suggested));
        }});
}};
