#include "core/router/OpeningHold.h"

// After kDuration the hold clears and changed() fires. The destructor cancels the timer.
OpeningHold::OpeningHold(Clock& clock, QObject* parent) : QObject(parent) {
    m_timer = clock.after(kDuration, [this] {
        m_holding = false;
        Q_EMIT changed();
    });
}

OpeningHold::~OpeningHold() {
    m_timer.cancel();
}
