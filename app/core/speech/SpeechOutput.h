#pragma once

#include "core/speech/TtsVoice.h"

#include <QCoroTask>
#include <QList>
#include <QString>

// Reads text aloud: the interviewer reads each question, the voice options play a sample.
class SpeechOutput {
  public:
    virtual ~SpeechOutput() = default;
    // Speaks `text` with `voice` at `rate` (1.0 is normal speed), replacing any utterance in
    // progress. True when the utterance was spoken to its end (or ran for its longest allowed
    // time), false otherwise. Never throws.
    virtual QCoro::Task<bool> speak(QString text, TtsVoice voice, double rate) = 0;
    // Silences the current utterance; its speak completes with false.
    virtual QCoro::Task<void> stop() = 0;
    // The installed voices; empty when none can be read.
    virtual QCoro::Task<QList<TtsVoice>> voices() = 0;
};
