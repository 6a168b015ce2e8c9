#include "components/OpenFileChooser.h"

#include "core/theme/DialogService.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QPromise>
#include <QStandardPaths>
#include <QThreadPool>
#include <QWidget>
#include <memory>

namespace {
QCoro::Task<std::optional<QString>> askForFile(std::shared_ptr<DialogService> dialogs,
                                               QPointer<QWidget> parent, QString title,
                                               QStringList extensions) {
    auto* dialog = new QFileDialog(parent ? parent->window() : nullptr, title);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QStringList patterns;
    for (const QString& extension : extensions) {
        // Both cases: a file system that tells them apart must still list CV.PDF.
        patterns << QStringLiteral("*.") + extension.toLower() << QStringLiteral("*.") + extension.toUpper();
    }
    dialog->setNameFilter(extensions.join(QStringLiteral(", ")).toUpper() + QStringLiteral(" files (") +
                          patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    // The service deletes the dialog later; its choice is read as soon as it closes.
    QPointer<QFileDialog> guard(dialog);
    const int result = co_await dialogs->run(dialog);
    if (result != QDialog::Accepted || !guard || guard->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return guard->selectedFiles().constFirst();
}
} // namespace

const Provider<OpenFileChooser> openFileChooserProvider{[](Container& c) {
    auto dialogs = c.read(dialogServiceProvider);
    return std::make_shared<OpenFileChooser>(
        OpenFileChooser{[dialogs](QWidget* parent, QString title, QStringList extensions) {
            return askForFile(dialogs, QPointer<QWidget>(parent), std::move(title), std::move(extensions));
        }});
}};

QCoro::Task<std::optional<QByteArray>> readFileAway(QString path) {
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    QFuture<std::optional<QByteArray>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, path] {
        QFile file(path);
        std::optional<QByteArray> bytes;
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray content = file.readAll();
            if (file.error() == QFileDevice::NoError)
                bytes = std::move(content);
        }
        promise->addResult(std::move(bytes));
        promise->finish();
    });
    co_return co_await future;
}
