#pragma once

#include "core/container/Container.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// Asks for one existing file, with the platform's open dialog, and completes with its path or none
// when the candidate cancelled. Tests replace it to answer without a dialog.
struct OpenFileChooser {
    // The dialog is shown over `parent`'s window, titled `title`, and lists only files whose
    // extension is one of `extensions` (without dots, such as "pdf").
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString title, QStringList extensions)>
        choose;
};

extern const Provider<OpenFileChooser> openFileChooserProvider;

// Reads the whole file on a worker thread, so a large file never holds up the window. None when
// the file cannot be opened or read.
QCoro::Task<std::optional<QByteArray>> readFileAway(QString path);
