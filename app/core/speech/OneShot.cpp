/*
 * Stores only the first value, then queues each waiter's resume on the application's event loop.
 */
#include "core/speech/OneShot.h"

#include <QCoreApplication>
#include <QMetaObject>

void OneShot::complete(bool value) {
    if (m_value)
        return;
    m_value = value;
    std::vector<std::coroutine_handle<>> waiting;
    // The swap empties m_waiting before any resume runs.
    waiting.swap(m_waiting);
    for (std::coroutine_handle<> handle : waiting)
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
}

QCoro::Task<bool> OneShot::wait() {
    // A named awaiter: g++ 12 mishandles temporaries awaited in a coroutine.
    Awaiter awaiter{this};
    co_await awaiter;
    co_return bool(*m_value);
}
