#pragma once

#include "core/container/Container.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

// Asks where to save a file, with the platform's save dialog, and completes with the path chosen
// or none when the candidate cancelled. Tests replace it to answer without a dialog.
struct SaveLocationChooser {
    // The dialog is shown over `parent`'s window and starts at `suggestedPath`.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString suggestedPath)> choose;
};

extern const Provider<SaveLocationChooser> saveLocationChooserProvider;
