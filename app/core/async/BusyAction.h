#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// One busy operation of an owner (usually a screen): mark it busy, run the work, hand the result or
// the failure back, clear the busy mark. Every step after the wait happens only while the owner
// still exists, so a screen closed mid-request is never touched. The operation catches everything
// it runs: a failure always reaches `onFailure` (or nowhere, when the owner has gone), never the
// event loop.
struct BusyHooks {
    std::function<void(bool)> setBusy;
    std::function<void(std::exception_ptr)> onFailure;
};

namespace busy_detail {

template <typename Work, typename Done>
QCoro::Task<void> run(QPointer<QObject> owner, BusyHooks hooks, Work work, Done done) {
    using Result = typename decltype(work())::value_type;
    if (hooks.setBusy)
        hooks.setBusy(true);
    std::exception_ptr failure;
    try {
        if constexpr (std::is_void_v<Result>) {
            co_await work();
            if (owner)
                done();
        } else {
            Result result = co_await work();
            if (owner)
                done(std::move(result));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!owner)
        co_return;
    if (failure && hooks.onFailure)
        hooks.onFailure(failure);
    if (owner && hooks.setBusy)
        hooks.setBusy(false);
}

} // namespace busy_detail

// Starts the operation and returns at once. `work` is called after the busy mark is set and must
// return a task (typically a repository call); `done` receives its result while the owner lives.
template <typename Work, typename Done> void runBusy(QObject* owner, BusyHooks hooks, Work work, Done done) {
    busy_detail::run(QPointer<QObject>(owner), std::move(hooks), std::move(work), std::move(done));
}

template <typename Work> void runBusy(QObject* owner, BusyHooks hooks, Work work) {
    runBusy(owner, std::move(hooks), std::move(work), [](auto&&...) {});
}
