#pragma once

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>

namespace test {

// Runs the event loop until `task` finishes and returns its value, rethrowing what it threw.
// (QCoro::waitFor never returns when the task throws.)
template <typename T> T await(QCoro::Task<T> task) {
    std::exception_ptr error;
    if constexpr (std::is_void_v<T>) {
        auto wrapper = [](QCoro::Task<void> t, std::exception_ptr& e) -> QCoro::Task<void> {
            try {
                co_await std::move(t);
            } catch (...) {
                e = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), error));
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        auto wrapper = [](QCoro::Task<T> t, std::optional<T>& r, std::exception_ptr& e) -> QCoro::Task<void> {
            try {
                r.emplace(co_await std::move(t));
            } catch (...) {
                e = std::current_exception();
            }
        };
        QCoro::waitFor(wrapper(std::move(task), result, error));
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// Processes events until `condition` holds or `timeoutMs` of real time passed. Only for work that
// crosses processes or threads (a real server, a worker thread) and for queued events: anything
// that waits on the app's clock is driven with ManualClock::advance, never by waiting here.
// Returns whether the condition held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Lets the steps queued on the event loop run (coroutines resumed by a OneShot or a finished task
// come back through it), a bounded number of rounds; no real time passes for the app's clock.
inline void settle() {
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
}

} // namespace test
