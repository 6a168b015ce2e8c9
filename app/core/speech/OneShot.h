#pragma once

#include <QCoroTask>
#include <coroutine>
#include <optional>
#include <vector>

// A result that is set once and can be awaited by any number of coroutines, before or after it is
// set. Waiters resume from the event loop, never from inside the call that sets it: that call is
// often a synthesiser callback or a timer, which must not find itself re-entered.
class OneShot {
  public:
    bool pending() const { return !m_value.has_value(); }
    // Sets the value and wakes the waiters; later calls are ignored.
    void complete(bool value);
    QCoro::Task<bool> wait();

  private:
    struct Awaiter {
        OneShot* shot;
        bool await_ready() const { return !shot->pending(); }
        void await_suspend(std::coroutine_handle<> handle) { shot->m_waiting.push_back(handle); }
        void await_resume() const {}
    };
    std::optional<bool> m_value;
    std::vector<std::coroutine_handle<>> m_waiting;
};
