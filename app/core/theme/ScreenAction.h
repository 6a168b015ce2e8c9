#pragma once

#include "core/async/BusyAction.h"
#include "core/theme/MessageBar.h"

#include <QPointer>
#include <QWidget>

// A screen's busy operation: `setBusy(true)`, await `work()`, pass its result to `done`, show a
// failure's sentence in the message bar, `setBusy(false)` — each step after the wait only while the
// screen still exists.
template <typename Work, typename Done>
void screenAction(QWidget* screen, std::function<void(bool)> setBusy, Work work, Done done) {
    QPointer<QWidget> guard(screen);
    runBusy(screen,
            BusyHooks{std::move(setBusy),
                      [guard](std::exception_ptr failure) {
                          if (guard)
                              showError(guard.data(), failure);
                      }},
            std::move(work), std::move(done));
}

template <typename Work> void screenAction(QWidget* screen, std::function<void(bool)> setBusy, Work work) {
    screenAction(screen, std::move(setBusy), std::move(work), [](auto&&...) {});
}
