#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>
#include <vector>

// Waits for the next emission of `signal` from `sender`, but never longer than `owner` lives:
// resumes with true on the signal and with false as soon as the owner (or the sender) is
// destroyed. A bare wait on a signal that never comes would keep its coroutine, and everything
// the coroutine holds, alive for ever.
template <typename Sender, typename Signal>
QCoro::Task<bool> nextSignalWhile(QObject* owner, Sender* sender, Signal signal) {
    struct State {
        std::coroutine_handle<> waiting;
        bool fired = false;
        bool result = false;
        std::vector<QMetaObject::Connection> connections;
    };
    struct Awaiter {
        std::shared_ptr<State> state;
        QPointer<QObject> owner;
        Sender* sender;
        Signal signal;
        bool await_ready() const { return !owner || !sender; }
        void await_suspend(std::coroutine_handle<> handle) {
            state->waiting = handle;
            auto finish = [s = state](bool result) {
                if (s->fired)
                    return;
                s->fired = true;
                s->result = result;
                // The connections hold the state; dropping them lets it go once resumed.
                for (const QMetaObject::Connection& c : s->connections)
                    QObject::disconnect(c);
                // Resumed from the event loop, not from inside a destructor or an emission.
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [s] { s->waiting.resume(); }, Qt::QueuedConnection);
            };
            state->connections.push_back(QObject::connect(sender, signal, [finish] { finish(true); }));
            state->connections.push_back(
                QObject::connect(sender, &QObject::destroyed, [finish] { finish(false); }));
            state->connections.push_back(
                QObject::connect(owner.data(), &QObject::destroyed, [finish] { finish(false); }));
        }
        bool await_resume() const { return state->fired && state->result; }
    };
    QPointer<QObject> guard(owner);
    // A named awaiter: g++ 12 destroys the temporary of `co_return co_await` twice.
    Awaiter awaiter{std::make_shared<State>(), guard, sender, signal};
    const bool fired = co_await awaiter;
    co_return fired;
}
