#pragma once

#include "core/async/Clock.h"

#include <QObject>

// Keeps the splash up for a fixed time after start, even when the session is already known.
class OpeningHold final : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kDuration{1500};

    explicit OpeningHold(Clock& clock, QObject* parent = nullptr);
    ~OpeningHold() override;
    bool holding() const { return m_holding; }

  Q_SIGNALS:
    void changed();

  private:
    bool m_holding = true;
    TimerHandle m_timer;
};
