/*
 * Drives a platform speech recogniser through one listening run at a time. Each Run holds its own
 * flags, callbacks, timer and a done OneShot. Recogniser status, error and result callbacks,
 * together with timers set through arm(), move the current run toward end(), which wakes its
 * waiters. After a run that was stopped or cancelled, a settle period held in m_settle delays the
 * next one. The shared m_alive flag lets callbacks and suspended coroutines notice destruction and
 * do nothing.
 */
#include "core/speech/PluginSpeechInput.h"

#include "domain/voice/VoiceTables.h"
#include "platform/SpeechRecogniser.h"

namespace {

// Recogniser locales worth offering when it has refused none; three of the speech models are left
// out because recognisers rarely carry them.
const QStringList& offeredLocales() {
    // Each tag is normalised before being checked against the refused locales in m_badLocales.
    static const QStringList tags{
        QStringLiteral("en-AU"), QStringLiteral("en-CA"), QStringLiteral("en-GB"), QStringLiteral("en-GH"),
        QStringLiteral("en-HK"), QStringLiteral("en-IE"), QStringLiteral("en-IN"), QStringLiteral("en-KE"),
        QStringLiteral("en-NG"), QStringLiteral("en-NZ"), QStringLiteral("en-PH"), QStringLiteral("en-PK"),
        QStringLiteral("en-SG"), QStringLiteral("en-TZ"), QStringLiteral("en-US"), QStringLiteral("en-ZA")};
    return tags;
}

} // namespace

PluginSpeechInput::PluginSpeechInput(platform::SpeechRecogniser& recogniser, Clock& clock)
    : m_recogniser(recogniser), m_clock(clock) {
    if (const std::optional<QString> id = m_recogniser.engineId())
        m_engine = SpeechEngine::byId(*id);
}

PluginSpeechInput::~PluginSpeechInput() {
    *m_alive = false;
    // Cancelling the settle timer means only the explicit completion below ends the settle period.
    m_settleTimer.cancel();
    // Waiters see a finished run or settle period and return; nothing is reported any more.
    if (m_current) {
        m_current->timer.cancel();
        // Completing done resumes any listen() or stop() waiting on this run. Those coroutines
        // then see m_alive false.
        m_current->done->complete(true);
    }
    if (m_settle)
        m_settle->complete(true);
}

QCoro::Task<std::optional<SpeechEngine>> PluginSpeechInput::findEngine(std::optional<QString>) {
    // A copy spelled out: g++ 12 moves from a member named in co_return, emptying it.
    std::optional<SpeechEngine> engine = m_engine;
    co_return engine;
}

// Gives none when there is no engine or when every offered locale has been refused.
QCoro::Task<std::optional<QSet<QString>>> PluginSpeechInput::supportedLocales() {
    if (!m_engine)
        co_return std::nullopt;
    QSet<QString> tags;
    for (const QString& tag : offeredLocales())
        if (!m_badLocales.contains(normaliseLocaleTag(tag)))
            tags.insert(tag);
    if (tags.isEmpty())
        co_return std::nullopt;
    co_return tags;
}

QCoro::Task<std::optional<ListenError>> PluginSpeechInput::prepare() {
    const std::shared_ptr<bool> alive = m_alive;
    // Initialisation is tried on each prepare until it succeeds once.
    if (!m_initialized) {
        bool ready = false;
        // Named before the await: g++ 12 destroys lambda temporaries of a co_await expression twice.
        std::function<void(const QString&)> errors = [this, handlerAlive = m_alive](const QString& text) {
            if (*handlerAlive)
                handleError(text);
        };
        std::function<void(const QString&)> statuses = [this, handlerAlive = m_alive](const QString& status) {
            if (*handlerAlive)
                handleStatus(status);
        };
        try {
            ready = co_await m_recogniser.initialise(std::move(errors), std::move(statuses));
        } catch (...) {
            ready = false;
        }
        if (!*alive)
            co_return ListenError::other;
        // Only a successful start marks the recogniser initialised.
        m_initialized = ready;
    }
    bool granted = false;
    if (!m_initialized) {
        // A recogniser that failed to start for a reason other than a refusal is unusable, not
        // forbidden: only a refusal reads as "denied".
        const std::optional<QString> last = m_recogniser.lastError();
        // For example, a last error classified as denied gives denied. Otherwise a granted
        // permission gives other, because the recogniser is unusable, and a missing permission
        // gives denied.
        if (last && classifySpeechError(*last) == ListenError::denied)
            co_return ListenError::denied;
        try {
            granted = co_await m_recogniser.hasPermission();
        } catch (...) {
            granted = false;
        }
        co_return granted ? ListenError::other : ListenError::denied;
    }
    try {
        // Once initialised, the permission is still checked on every run.
        granted = co_await m_recogniser.hasPermission();
    } catch (...) {
        granted = false;
    }
    if (granted)
        co_return std::nullopt;
    co_return ListenError::denied;
}

QCoro::Task<std::optional<ListenError>> PluginSpeechInput::listen(QString locale, OnDone onDone,
                                                                  OnError onError, OnResult onResult) {
    if (!m_engine)
        co_return ListenError::other;
    const std::shared_ptr<bool> alive = m_alive;

    // An unfinished previous run is asked to stop, and this call waits for it to end before
    // building the new run.
    if (m_current && !m_current->isDone()) {
        const RunPtr previous = m_current;
        requestStop(previous);
        const std::shared_ptr<OneShot> previousDone = previous->done;
        co_await previousDone->wait();
        if (!*alive)
            co_return ListenError::other;
    }

    auto run = std::make_shared<Run>();
    run->locale = locale;
    run->onDone = std::move(onDone);
    run->onError = std::move(onError);
    run->onResult = std::move(onResult);
    // The run becomes current before prepare, so a stop() or cancel() during the awaits below acts
    // on it.
    m_current = run;

    const std::optional<ListenError> prepared = co_await prepare();
    if (!*alive)
        co_return ListenError::other;
    if (prepared) {
        end(run, false);
        co_return prepared;
    }

    // A loop because startSettle can replace m_settle while this call waits. The new period must
    // also be waited out.
    while (m_settle && m_settle->pending()) {
        const std::shared_ptr<OneShot> settle = m_settle;
        co_await settle->wait();
        if (!*alive)
            co_return ListenError::other;
    }

    // A run cancelled, or ended, during the waits returns quietly.
    if (run->cancelled || run->isDone())
        co_return std::nullopt;
    // A stop asked for before the platform listen began ends the run at once and still reports
    // done.
    if (run->stopRequested) {
        end(run, true);
        co_return std::nullopt;
    }

    run->began = true;
    // While starting is set, requestStop and cancel leave the platform alone and this call acts on
    // their flags once listen returns.
    run->starting = true;
    platform::ListenOptions options;
    // For example, "en-GB" becomes "en_GB".
    options.localeId = QString(locale).replace(QLatin1Char('-'), QLatin1Char('_'));
    options.onDevice = m_engine->id == QLatin1String("ios_on_device");
    const std::weak_ptr<Run> weak = run;
    // The run is held weakly, so results for a run that has been freed are dropped.
    std::function<void(const QString&, bool)> results = [this, alive, weak](const QString& words,
                                                                            bool final) {
        if (!*alive)
            return;
        if (const RunPtr r = weak.lock())
            handleResult(r, words, final);
    };
    std::optional<ListenError> failure;
    try {
        co_await m_recogniser.listen(std::move(options), std::move(results));
    } catch (const platform::ListenFailedError& error) {
        // An error text that does not classify counts as other.
        failure = classifySpeechError(error.errorText).value_or(ListenError::other);
    } catch (...) {
        failure = ListenError::other;
        // Not a refusal of the locale: nothing to remember, and the recogniser is left as it is.
        if (!*alive)
            co_return ListenError::other;
        run->starting = false;
        end(run, false);
        co_return failure;
    }
    if (!*alive)
        co_return failure.value_or(ListenError::other);
    run->starting = false;
    // A language failure records the locale, so supportedLocales stops offering it.
    if (failure) {
        end(run, false);
        if (*failure == ListenError::language)
            m_badLocales.insert(normaliseLocaleTag(locale));
        cancelPlatform(); // not waited for: the run has already failed
        co_return failure;
    }

    // cancel() skipped the platform cancel while the run was starting, so it is done here.
    if (run->cancelled) {
        co_await cancelPlatform();
        co_return std::nullopt;
    }
    if (run->isDone())
        co_return std::nullopt;
    if (run->stopRequested) {
        // A stop asked for during start-up is sent now that listen has returned.
        platformStop(run);
    } else if (!run->heardListening && !m_recogniser.isListening()) {
        // When neither a listening status nor any words arrive within startGrace, the run ends
        // with done reported.
        arm(run, startGrace, [](PluginSpeechInput& self, const RunPtr& r) {
            if (!r->heardListening && !r->hadWords)
                self.end(r, true);
        });
    }
    co_return std::nullopt;
}

void PluginSpeechInput::handleStatus(const QString& status) {
    const RunPtr run = m_current;
    // Statuses for a replaced run, or from before this run began, are ignored.
    if (!isCurrent(run) || !run->began)
        return;
    if (status == QLatin1String("listening")) {
        run->heardListening = true;
    } else if (status == QLatin1String("notListening")) {
        if (!run->stopRequested)
            arm(run, lastWordsDelay,
                [](PluginSpeechInput& self, const RunPtr& r) { self.askForLastWords(r); });
    } else if (status == QLatin1String("done")) {
        // After a stop with words and no final result yet, the final result (or the stop's time
        // limit) ends the run: ending it here would lose the last words.
        if (run->stopRequested && run->hadWords && !run->gotFinal)
            return;
        end(run, true);
    }
}

void PluginSpeechInput::handleError(const QString& text) {
    const RunPtr run = m_current;
    // Errors are ignored once a stop or cancel is under way. Only the first classified error is
    // reported.
    if (!isCurrent(run) || !run->began || run->stopRequested || run->cancelled || run->errorReported)
        return;
    const std::optional<ListenError> kind = classifySpeechError(text);
    // An error text that does not classify is ignored and leaves the run going.
    if (!kind)
        return;
    if (*kind == ListenError::language)
        m_badLocales.insert(normaliseLocaleTag(run->locale));
    run->errorReported = true;
    if (run->onError)
        run->onError(*kind);
    end(run, true);
}

void PluginSpeechInput::handleResult(const RunPtr& run, const QString& words, bool final) {
    if (!isCurrent(run))
        return;
    // Blank results are still forwarded, but they do not count as words for the start grace or the
    // last-words check.
    if (!words.trimmed().isEmpty())
        run->hadWords = true;
    if (run->onResult)
        run->onResult(words, final);
    if (!final || run->isDone())
        return;
    run->gotFinal = true;
    // A final result during a stop ends the run at once. Otherwise the run waits afterFinal, and
    // any later arm replaces that timer.
    if (run->stopRequested)
        end(run, true);
    else
        arm(run, afterFinal, [](PluginSpeechInput& self, const RunPtr& r) { self.end(r, true); });
}

void PluginSpeechInput::askForLastWords(const RunPtr& run) {
    if (run->isDone())
        return;
    // With no words, or with a final result already in, there is nothing to wait for, so the run
    // ends now.
    if (!run->hadWords || run->gotFinal) {
        end(run, true);
        return;
    }
    // Otherwise the platform is asked to stop so it delivers the final result, bounded by
    // stopTimeout.
    run->stopRequested = true;
    platformStop(run);
}

void PluginSpeechInput::platformStop(const RunPtr& run) {
    // The timeout is armed before the stop is sent, so the run ends even if the stop fails or
    // never answers.
    arm(run, stopTimeout, [](PluginSpeechInput& self, const RunPtr& r) { self.end(r, true); });
    // The recogniser is passed as a parameter rather than captured, because parameters live in the
    // coroutine frame while this lambda object is a temporary. The task is not awaited, and its
    // errors are swallowed.
    [](platform::SpeechRecogniser& recogniser) -> QCoro::Task<void> {
        try {
            co_await recogniser.stop();
        } catch (...) {
        }
    }(m_recogniser);
}

void PluginSpeechInput::arm(const RunPtr& run, std::chrono::milliseconds after,
                            std::function<void(PluginSpeechInput&, const RunPtr&)> then) {
    // Each run has one timer, so arming again replaces whatever was pending.
    run->timer.cancel();
    const std::weak_ptr<Run> weak = run;
    const std::shared_ptr<bool> alive = m_alive;
    run->timer = m_clock.after(after, [this, weak, alive, then = std::move(then)] {
        if (!*alive)
            return;
        // The callback does nothing for a freed or finished run, or after destruction.
        if (const RunPtr r = weak.lock(); r && !r->isDone())
            then(*this, r);
    });
}

void PluginSpeechInput::end(const RunPtr& run, bool notify) {
    // Ending twice does nothing, so timers, callbacks and stop or cancel can race to end the same
    // run.
    if (run->isDone())
        return;
    run->timer.cancel();
    run->done->complete(true);
    // Only a run that reached the platform and was stopped or cancelled starts a settle period.
    if (run->began && (run->stopRequested || run->cancelled))
        startSettle();
    // A cancelled run never reports done.
    if (notify && !run->cancelled && run->onDone)
        run->onDone();
}

void PluginSpeechInput::startSettle() {
    m_settleTimer.cancel();
    const std::shared_ptr<OneShot> previous = m_settle;
    m_settle = std::make_shared<OneShot>();
    // The replaced period is completed so its waiters wake. listen()'s loop then waits on the new
    // one.
    if (previous)
        previous->complete(true);
    const std::weak_ptr<OneShot> weak = m_settle;
    m_settleTimer = m_clock.after(settlePeriod, [weak] {
        if (const std::shared_ptr<OneShot> settle = weak.lock())
            settle->complete(true);
    });
}

void PluginSpeechInput::requestStop(const RunPtr& run) {
    if (run->stopRequested || run->isDone())
        return;
    run->stopRequested = true;
    // A run still starting is stopped once its listen call returns.
    if (run->began && !run->starting)
        platformStop(run);
}

QCoro::Task<void> PluginSpeechInput::stop() {
    const RunPtr run = m_current;
    if (!run || run->isDone())
        co_return;
    requestStop(run);
    // The copy keeps the OneShot alive even if the run is replaced while waiting.
    const std::shared_ptr<OneShot> done = run->done;
    co_await done->wait();
}

QCoro::Task<void> PluginSpeechInput::cancel() {
    const RunPtr run = m_current;
    if (!run)
        co_return;
    // Read before end(), because a run still starting is cancelled on the platform by listen()
    // once its call returns.
    const bool wasStarting = run->starting;
    if (!run->isDone()) {
        run->cancelled = true;
        end(run, false);
    }
    if (!wasStarting && run->began)
        co_await cancelPlatform();
}

QCoro::Task<void> PluginSpeechInput::cancelPlatform() {
    // Nothing to cancel before the recogniser has started. Cancel errors are swallowed.
    if (!m_initialized)
        co_return;
    try {
        co_await m_recogniser.cancel();
    } catch (...) {
    }
}
