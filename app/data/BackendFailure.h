#pragma once

#include "core/errors/AppFailure.h"

#include <QCoroTask>
#include <QJsonValue>
#include <exception>
#include <type_traits>

// Maps whatever the backend client throws to the failure a user is shown. Never throws.
//  - an AppFailure is returned as it is;
//  - an authentication error becomes an AuthFailure chosen by its code;
//  - a data-API error whose message is a known rule becomes that RuleFailure; "42501" becomes
//    "You do not have access to that."; anything else "Something went wrong";
//  - a function error whose details name a known rule becomes that RuleFailure, else
//    "Something went wrong";
//  - anything else (no connection, time-outs, storage, malformed replies) "Could not reach".
namespace BackendFailure {
AppFailure from(std::exception_ptr error) noexcept;
}

// A repository's guard: runs one backend action and rethrows whatever it throws as the AppFailure
// of its kind. The action is taken by value so the coroutine frame keeps it alive across the wait.
template <typename Action> auto guardFailures(Action action) -> decltype(action()) {
    using Result = typename decltype(action())::value_type;
    std::exception_ptr error;
    try {
        // The task is a named local: g++ 12 destroys the temporary of `co_return co_await f()` twice
        // when the wait ends in an exception.
        auto task = action();
        if constexpr (std::is_void_v<Result>) {
            co_await std::move(task);
            co_return;
        } else {
            Result result = co_await std::move(task);
            co_return result;
        }
    } catch (...) {
        error = std::current_exception();
    }
    BackendFailure::from(error).raise();
}

// Awaits a request that has already started and rethrows its failure as the AppFailure of its kind.
template <typename T> QCoro::Task<T> guarded(QCoro::Task<T> request) {
    return guardFailures([r = std::move(request)]() mutable { return std::move(r); });
}

// guarded() for a request whose reply carries nothing the caller needs.
QCoro::Task<void> guardedIgnoringReply(QCoro::Task<QJsonValue> request);
