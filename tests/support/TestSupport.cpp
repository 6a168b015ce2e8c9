/*
 * Polls the condition, processing events up to 20 ms per round and sleeping 1 ms, until it holds
 * or the timeout passes.
 */
#include "tests/support/TestSupport.h"

#include <QThread>

namespace test {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

} // namespace test
