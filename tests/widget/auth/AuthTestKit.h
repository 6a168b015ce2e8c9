#pragma once

// Helpers for driving the account screens against a real local server.

#include "backend/BackendClient.h"
#include "core/theme/MessageBar.h"
#include "tests/support/AppHarness.h"
#include "tests/support/ServerProcess.h"
#include "tests/support/TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <gtest/gtest.h>

namespace authkit {

inline QString s(const char* text) {
    return QString::fromUtf8(text);
}

// A fresh address per call, so tests sharing a server never meet.
inline QString freshEmail() {
    static std::atomic<int> counter{0};
    return s("doctor.%1.%2@example.org").arg(QDateTime::currentMSecsSinceEpoch()).arg(++counter);
}

// Moves both clocks on together.
inline void advanceBoth(const test::ServerProcess& server, test::AppHarness& h, int seconds) {
    server.advanceClock(seconds);
    h.clock->advance(std::chrono::seconds(seconds));
}

inline void click(QAbstractButton* button) {
    ASSERT_TRUE(button);
    // A check box answers clicks on its box and its text only; its centre may be empty space once
    // the form has stretched it, so press the box.
    if (qobject_cast<QCheckBox*>(button))
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    else
        QTest::mouseClick(button, Qt::LeftButton);
}

inline void type(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(edit);
    edit->setFocus();
    QTest::keyClicks(edit, text);
}

inline void replaceText(QLineEdit* edit, const QString& text) {
    ASSERT_TRUE(edit);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    type(edit, text);
}

inline QString message(const test::AppHarness& h) {
    return h.message();
}

inline bool waitForMessage(const test::AppHarness& h, const QString& text, int timeoutMs = 10000) {
    return test::waitUntil([&] { return message(h) == text; }, timeoutMs);
}

// Waits until requests started by the page just shown (the dashboard loads its lists) have let go
// of the backend client: a coroutine still holding it when the harness goes would end the client
// after the clock it uses.
inline void settle(const test::AppHarness& h, long owners) {
    test::waitUntil([&] { return h.client().use_count() - 1 <= owners; }, 5000);
}

inline long clientOwners(const test::AppHarness& h) {
    return h.client().use_count() - 1;
}

} // namespace authkit
