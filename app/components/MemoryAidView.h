#pragma once

#include "domain/questions/MemoryAid.h"

#include <QFrame>

// A mnemonic under a turn's feedback: the word, one row per letter with whether the answer covered
// it, and a closing line. Each row reads to a screen reader as one phrase.
class MemoryAidView final : public QFrame {
    Q_OBJECT
  public:
    explicit MemoryAidView(const MemoryAid& aid, QWidget* parent = nullptr);
};
