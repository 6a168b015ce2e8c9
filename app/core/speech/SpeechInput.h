#pragma once

#include "domain/voice/SpeechEngine.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

// Why listening failed.
enum class ListenError { denied, network, language, microphone, other };

// A recogniser's error text as a ListenError, or none when the text is a normal end of listening
// (silence, an abort, a busy recogniser).
std::optional<ListenError> classifySpeechError(const QString& text);

// Turns the candidate's speech into text, one listening run at a time.
class SpeechInput {
  public:
    using OnDone = std::function<void()>;
    using OnError = std::function<void(ListenError)>;
    using OnResult = std::function<void(const QString& words, bool final)>;

    virtual ~SpeechInput() = default;
    // The engine detected so far, or none.
    virtual std::optional<SpeechEngine> engine() const = 0;
    // Detects the engine for `locale` and returns it (none when there is none).
    virtual QCoro::Task<std::optional<SpeechEngine>> findEngine(std::optional<QString> locale = {}) = 0;
    // The recogniser locale tags worth offering, or none when unknown.
    virtual QCoro::Task<std::optional<QSet<QString>>> supportedLocales() = 0;
    // Starts a run. Completes with an error when the run did not start, or with none once the
    // recogniser was asked to listen (or the run was ended before that). After none, the run
    // reports through the callbacks: onResult any number of times, onError at most once, and
    // onDone when the run ends other than by cancel.
    virtual QCoro::Task<std::optional<ListenError>> listen(QString locale, OnDone onDone, OnError onError,
                                                           OnResult onResult) = 0;
    // Asks the current run to end; completes when it has ended (its last words may still arrive).
    virtual QCoro::Task<void> stop() = 0;
    // Ends the current run at once; no further callbacks for it.
    virtual QCoro::Task<void> cancel() = 0;
};

// Waits for the input to find its engine for `locale`. Callers ignore its failures.
QCoro::Task<void> findSpeechEngine(SpeechInput& input, std::optional<QString> locale = {});
