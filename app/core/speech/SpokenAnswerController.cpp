/*
 * Drives one spoken answer through VoiceAnswer's phases: reads the question through SpeechOutput,
 * lets the think time run, then opens recogniser runs on SpeechInput, feeding their words into the
 * answer and restarting runs that end by themselves. All mutable state sits in State behind d.
 * Long steps are coroutines holding shared_from_this, and after each await they check disposed and
 * a generation counter so a newer action wins. Stops in progress are OneShot steps, and openMic
 * waits for every pending stop and output silencing before it opens the microphone. Callbacks
 * carry their run id so late reports of older runs can be told apart.
 */
#include "core/speech/SpokenAnswerController.h"

#include "core/speech/SpeechOutput.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A run that ends by itself this soon without a word most likely never heard anything: the
// recogniser gave up at once, and restarting it straight away would only spin.
constexpr auto kQuickRun = 2s;
// After this many quick ends in a row, onRunEnded pauses the answer with kKeepsStopping instead of
// restarting.
constexpr int kQuickEndsBeforePause = 5;
// Delay before restarting after a run that was not quick.
constexpr auto kRestartAfterRun = 300ms;
// Screen readers speak when focus or the status changes; the recogniser would take that speech
// for the candidate's.
constexpr auto kScreenReaderGrace = 1500ms;
// Some recognisers never confirm a stop; the answer must not wait on them for ever.
constexpr auto kStopLimit = 3s;
// The recogniser and the synthesiser share the audio device; give it a moment between the two.
constexpr auto kQuietAfterRun = 300ms;
// The ticker fires once a second to check the cap and the think time and refresh the screen.
constexpr auto kTick = 1s;

const QString kKeepsStopping = QStringLiteral(
    "Listening keeps stopping. What you said is kept: resume to try again, or finish and type the rest.");
const QString kCapped = QStringLiteral(
    "You have been answering for 15 minutes, so listening has stopped. Check your answer below.");

// quick only matters for ListenError::other; it chooses between "could not start" and "stopped"
// wording.
QString problemText(ListenError kind, bool quick) {
    switch (kind) {
    case ListenError::denied:
        return QStringLiteral(
            "Microphone or speech recognition access is off. Allow it for this site or app, "
            "then resume, or type your answer.");
    case ListenError::network:
        return QStringLiteral("The connection to the speech service was lost. What you said is kept: resume "
                              "when you are back online, or finish and type the rest.");
    case ListenError::language:
        return QStringLiteral(
            "Speech to text cannot use the accent you chose. In Voice options, pick another "
            "under \"Your accent, for speech to text\". Then resume, or type your answer.");
    case ListenError::microphone:
        return QStringLiteral("No microphone was found, or another app is using it. Check your microphone, "
                              "then resume, or type your answer.");
    case ListenError::other:
        break;
    }
    return quick ? QStringLiteral(
                       "Speech recognition could not start. Resume to try again, or type your answer.")
                 : QStringLiteral(
                       "Speech recognition stopped. What you said is kept: resume, or finish and type "
                       "the rest.");
}

std::chrono::milliseconds quickBackOff(int quickEnds) {
    // Doubles from 250 ms: 1 quick end gives 250 ms, 2 give 500, 3 give 1000, 4 give 2000;
    // onRunEnded calls it only below kQuickEndsBeforePause, so 4000 ms is never reached.
    const qint64 ms = 250LL << std::clamp(quickEnds - 1, 0, 4);
    return std::chrono::milliseconds(std::clamp<qint64>(ms, 250, 4000));
}

// A step that is already complete, for callers that need something to await when nothing is being
// stopped.
std::shared_ptr<OneShot> finishedStep() {
    auto step = std::make_shared<OneShot>();
    step->complete(true);
    return step;
}

// These run on past the controller's own steps and touch nothing of it: the input and output live
// for the whole program.
QCoro::Task<void> stopOutput(SpeechOutput& output, std::shared_ptr<OneShot> done) {
    try {
        co_await output.stop();
    } catch (...) {
        // A synthesiser that cannot stop is not the candidate's problem.
    }
    // done is null when dispose stops the output and nobody waits.
    if (done)
        done->complete(true);
}

QCoro::Task<void> stopInput(SpeechInput& input, std::shared_ptr<OneShot> done) {
    try {
        co_await input.stop();
    } catch (...) {
        // The run is over for us either way.
    }
    // Completed even when the stop throws, so a stop that fails cannot hold stopRun until its
    // limit.
    done->complete(true);
}

QCoro::Task<void> cancelInputRun(SpeechInput& input) {
    try {
        co_await input.cancel();
    } catch (...) {
        // Nothing more can be done about a run that will not cancel.
    }
}

// Lets stopRun's time limit complete the same OneShot as the stop itself, whichever comes first.
QCoro::Task<void> forward(std::shared_ptr<OneShot> from, std::shared_ptr<OneShot> to) {
    co_await from->wait();
    to->complete(true);
}

} // namespace

struct SpokenAnswerController::State {
    State(SpeechInput& in, SpeechOutput& out, Clock& c, VoicePrefs p, QString q, int targetSeconds,
          std::optional<TtsVoice> v, std::function<bool()> reader)
        : input(in), output(out), clock(c), question(std::move(q)), voice(std::move(v)), prefs(std::move(p)),
          engine(in.engine()), answer(prefs.thinkSeconds, targetSeconds), screenReaderOn(std::move(reader)) {}

    SpeechInput& input;
    SpeechOutput& output;
    Clock& clock;
    QString question;
    std::optional<TtsVoice> voice;
    VoicePrefs prefs;
    std::optional<SpeechEngine> engine;
    VoiceAnswer answer;
    std::function<bool()> screenReaderOn;

    std::optional<QString> problem;
    std::optional<ListenError> problemKind;
    // Set when reading the question returned false or threw.
    bool questionUnplayed = false;
    bool capped = false;
    // Set when the first run opens; hasListened() is true from then on.
    std::optional<QString> localeUsed;

    bool begun = false;
    bool disposed = false;
    TimerHandle ticker;
    // Number of hold calls not yet released; tapped() sets it back to 0.
    int holdCount = 0;
    bool hidden = false;
    bool speaking = false;
    // Raised for each read of the question and by stopSpeaking, so a read resumed after its await
    // can tell it was replaced.
    int speakGeneration = 0;
    // Raised by every candidate action, finish and closeNow; replay compares it after each await
    // and gives up when it changed.
    int actionGeneration = 0;
    // The latest output stop; openMic waits for it before listening.
    Step silencing;

    // Id of the latest run; the first run is 1.
    int runCounter = 0;
    // The run open and not being stopped; cleared as soon as a stop begins.
    std::optional<int> activeRun;
    // Runs this controller stopped; onRunError ignores their errors.
    QSet<int> stoppedRuns;
    // The latest stop in progress; pendingStops holds every stop not yet ended, which openMic
    // waits for.
    Step stopping;
    std::vector<Step> pendingStops;
    // With heardSomething, decides whether the run ended quickly.
    QDateTime runStart;
    bool heardSomething = false;
    std::optional<QDateTime> lastRunEnd;
    int quickEnds = 0;
    TimerHandle restartTimer;
    // True while openMic is running, so a second call returns at once.
    bool opening = false;

    struct Wait {
        TimerHandle timer;
        Step done;
    };
    // Pending timed waits by id, so dispose can wake them and the destructor can cancel their
    // timers.
    std::map<quint64, Wait> waits;
    quint64 nextWait = 0;

    QDateTime now() const { return clock.now(); }
};

std::shared_ptr<SpokenAnswerController>
SpokenAnswerController::create(SpeechInput& input, SpeechOutput& output, Clock& clock, VoicePrefs prefs,
                               QString question, int targetSeconds, std::optional<TtsVoice> voice,
                               std::function<bool()> screenReaderOn) {
    // Built inside a shared_ptr because the operations rely on shared_from_this and
    // weak_from_this.
    return std::shared_ptr<SpokenAnswerController>(
        new SpokenAnswerController(input, output, clock, std::move(prefs), std::move(question), targetSeconds,
                                   std::move(voice), std::move(screenReaderOn)));
}

SpokenAnswerController::SpokenAnswerController(SpeechInput& input, SpeechOutput& output, Clock& clock,
                                               VoicePrefs prefs, QString question, int targetSeconds,
                                               std::optional<TtsVoice> voice,
                                               std::function<bool()> screenReaderOn)
    : d(std::make_unique<State>(input, output, clock, std::move(prefs), std::move(question), targetSeconds,
                                std::move(voice), std::move(screenReaderOn))) {}

SpokenAnswerController::~SpokenAnswerController() {
    // Every waiting step holds the controller, so none is left to resume; only timers remain.
    d->ticker.cancel();
    d->restartTimer.cancel();
    for (auto& [id, wait] : d->waits)
        wait.timer.cancel();
}

// --- what the screen reads ---

const VoiceAnswer& SpokenAnswerController::answer() const {
    return d->answer;
}
QDateTime SpokenAnswerController::now() const {
    return d->now();
}
const QString& SpokenAnswerController::question() const {
    return d->question;
}
const std::optional<TtsVoice>& SpokenAnswerController::voice() const {
    return d->voice;
}
const VoicePrefs& SpokenAnswerController::prefs() const {
    return d->prefs;
}
const std::optional<SpeechEngine>& SpokenAnswerController::engine() const {
    return d->engine;
}
QString SpokenAnswerController::localeUsed() const {
    // Before the first run this is the preferred locale.
    return d->localeUsed.value_or(d->prefs.speechLocale);
}
bool SpokenAnswerController::hasListened() const {
    return d->localeUsed.has_value();
}
const std::optional<QString>& SpokenAnswerController::problem() const {
    return d->problem;
}
std::optional<ListenError> SpokenAnswerController::problemKind() const {
    return d->problemKind;
}
bool SpokenAnswerController::questionUnplayed() const {
    return d->questionUnplayed;
}
bool SpokenAnswerController::capped() const {
    return d->capped;
}
bool SpokenAnswerController::isDisposed() const {
    return d->disposed;
}
int SpokenAnswerController::holdCount() const {
    return d->holdCount;
}

// --- operations ---

void SpokenAnswerController::begin() {
    // Runs once; later calls and calls after dispose do nothing.
    if (d->disposed || d->begun)
        return;
    // Holds the controller until return, so a slot on changed that drops the last owner cannot
    // destroy it mid-call.
    const auto keep = weak_from_this().lock();
    d->begun = true;
    startTicker();
    switch (d->answer.phase()) {
    // A held answer only reports; the release or resume that lifts the hold starts it.
    case VoicePhase::held:
        notify();
        break;
    case VoicePhase::speakingQuestion:
        readQuestion();
        break;
    default:
        afterChange();
        break;
    }
}

void SpokenAnswerController::hold() {
    if (d->disposed)
        return;
    const auto keep = weak_from_this().lock();
    // Holds nest: each hold needs its own release.
    ++d->holdCount;
    holdFor(PauseCause::dialog);
}

void SpokenAnswerController::release() {
    if (d->disposed || d->holdCount == 0)
        return;
    const auto keep = weak_from_this().lock();
    // Only the release that brings the count to zero continues.
    if (--d->holdCount > 0)
        return;
    const VoicePhase phase = d->answer.phase();
    // Resumes only a pause the dialog caused; a pause by the recogniser, the network or a hidden
    // app stays, and the screen is only refreshed.
    const bool heldByDialog = (phase == VoicePhase::held || phase == VoicePhase::paused) &&
                              d->answer.pauseCause() == PauseCause::dialog;
    if (!heldByDialog || d->hidden) {
        notify();
        return;
    }
    // A fresh silencing step is made so openMic waits for the output to stop before listening.
    silence();
    d->answer.resume(d->now());
    // Before begin, nothing is started; begin does that.
    if (!d->begun)
        notify();
    else if (d->answer.phase() == VoicePhase::speakingQuestion)
        readQuestion();
    else
        afterChange();
}

void SpokenAnswerController::appHidden() {
    if (d->disposed)
        return;
    const auto keep = weak_from_this().lock();
    d->hidden = true;
    // Pausing with appHidden means appShown alone does not resume; the candidate resumes.
    holdFor(PauseCause::appHidden);
}

void SpokenAnswerController::appShown() {
    if (d->disposed)
        return;
    d->hidden = false;
    notify();
}

QCoro::Task<void> SpokenAnswerController::pause(PauseCause cause) {
    if (d->disposed)
        co_return;
    const auto self = shared_from_this();
    // The returned step completes once any run has stopped, so the caller knows the microphone is
    // closed.
    const Step stopped = holdFor(cause);
    co_await stopped->wait();
}

void SpokenAnswerController::resume() {
    if (d->disposed)
        return;
    const auto keep = weak_from_this().lock();
    // tapped clears holds and the hidden flag, so the resume goes ahead even after a dialog or a
    // hidden app.
    tapped();
    resumeAnswer();
}

void SpokenAnswerController::resumeAnswer() {
    const VoicePhase phase = d->answer.phase();
    if (phase != VoicePhase::held && phase != VoicePhase::paused)
        return;
    // Either way a new silencing step exists, so the next run waits for the output to stop.
    if (!stopSpeaking())
        silence();
    d->problem.reset();
    d->problemKind.reset();
    // A resume by the candidate starts the quick-end count afresh.
    d->quickEnds = 0;
    d->answer.resume(d->now());
    if (d->answer.phase() == VoicePhase::speakingQuestion)
        readQuestion();
    else
        afterChange();
}

void SpokenAnswerController::startNow() {
    if (d->disposed)
        return;
    const auto keep = weak_from_this().lock();
    tapped();
    switch (d->answer.phase()) {
    case VoicePhase::paused:
        resumeAnswer();
        break;
    case VoicePhase::speakingQuestion:
    case VoicePhase::thinking:
    case VoicePhase::held:
        // Skips the rest of the question or the think time and goes straight to recording.
        if (!stopSpeaking())
            silence();
        d->problem.reset();
        d->problemKind.reset();
        d->quickEnds = 0;
        d->answer.startRecording(d->now());
        afterChange();
        break;
    default:
        break;
    }
}

QCoro::Task<void> SpokenAnswerController::replay() {
    const VoicePhase phase = d->answer.phase();
    if (d->disposed || !d->voice || phase == VoicePhase::finishing || phase == VoicePhase::reviewing)
        co_return;
    const auto self = shared_from_this();
    tapped();
    // Captured before any await; a later action raises it and this replay then stops.
    const int action = d->actionGeneration;
    const bool wasListening = listening();
    // The answer goes back to reading the question before speech and listening are stopped.
    d->answer.replay(d->now());
    stopSpeaking();
    cancelRestart();
    notify();
    if (wasListening) {
        const Step stopped = stopListening();
        co_await stopped->wait();
        if (d->disposed || action != d->actionGeneration)
            co_return;
    }
    // Leaves the audio device kQuietAfterRun after the last run before speaking again.
    co_await quietAfterRun();
    if (d->disposed || action != d->actionGeneration)
        co_return;
    readQuestion();
}

QCoro::Task<void> SpokenAnswerController::finish(bool capped) {
    const VoicePhase phase = d->answer.phase();
    if (d->disposed || phase == VoicePhase::finishing || phase == VoicePhase::reviewing)
        co_return;
    const auto self = shared_from_this();
    // Raised so a replay still waiting gives up instead of reading the question over the finish.
    ++d->actionGeneration;
    stopSpeaking();
    cancelRestart();
    if (capped) {
        d->capped = true;
        d->problem = kCapped;
        d->problemKind.reset();
    }
    // The answer enters finishing now and moves on only after the stop ends, which stopRun bounds
    // by kStopLimit.
    d->answer.beginFinish(d->now());
    notify();
    // The recogniser may still deliver the last words of the run; they belong to the answer.
    const Step stopped = stopListening();
    co_await stopped->wait();
    if (d->disposed)
        co_return;
    // Not reached when disposed during the stop.
    d->answer.finish(d->now());
    notify();
}

void SpokenAnswerController::closeNow() {
    if (d->disposed || d->answer.phase() == VoicePhase::reviewing)
        return;
    const auto keep = weak_from_this().lock();
    // Unlike finish, nothing waits for last words: the run is marked stopped so its late error is
    // ignored, and it is cancelled rather than stopped.
    ++d->actionGeneration;
    stopSpeaking();
    cancelRestart();
    const bool wasListening = listening();
    if (d->activeRun)
        d->stoppedRuns.insert(*d->activeRun);
    d->activeRun.reset();
    // listening() then reports false at once, though an earlier stopRun may still be running and
    // stays in pendingStops.
    d->stopping.reset();
    d->answer.finish(d->now());
    if (wasListening)
        cancelInput();
    notify();
}

void SpokenAnswerController::applyOptions(VoicePrefs prefs, std::optional<TtsVoice> voice) {
    if (d->disposed)
        return;
    const auto keep = weak_from_this().lock();
    const VoicePrefs previous = d->prefs;
    d->prefs = std::move(prefs);
    d->voice = std::move(voice);
    if (d->prefs.thinkSeconds != previous.thinkSeconds)
        d->answer.setThinkSeconds(d->prefs.thinkSeconds, d->now());
    // A language problem is cleared only when the locale changes; other problems stay.
    if (d->prefs.speechLocale != previous.speechLocale && d->problemKind == ListenError::language) {
        d->problem.reset();
        d->problemKind.reset();
    }
    notify();
}

void SpokenAnswerController::dispose() {
    if (d->disposed)
        return;
    d->disposed = true;
    d->ticker.cancel();
    cancelRestart();
    // Waiting steps wake at once and find the controller disposed.
    std::map<quint64, State::Wait> waits;
    // Swapped out first, so code woken by a completion never meets the map while it is being
    // iterated.
    waits.swap(d->waits);
    for (auto& [id, wait] : waits) {
        wait.timer.cancel();
        wait.done->complete(true);
    }
    // A run still open or being stopped is cancelled; its callbacks then find the controller
    // disposed.
    if (listening())
        cancelInput();
    // The output is stopped without waiting, since no step remains to wait for it.
    if (d->speaking)
        stopOutput(d->output, nullptr);
}

// --- steps ---

void SpokenAnswerController::notify() {
    if (!d->disposed)
        emit changed();
}

bool SpokenAnswerController::canListen() const {
    return !d->disposed && d->answer.phase() == VoicePhase::recording && d->holdCount == 0 && !d->hidden &&
           !d->speaking;
}

// True while a run is open or the latest stop has not ended.
bool SpokenAnswerController::listening() const {
    return d->activeRun.has_value() || (d->stopping && d->stopping->pending());
}

void SpokenAnswerController::tapped() {
    ++d->actionGeneration;
    // A candidate who presses a button is looking at the answer: no dialog is over it any more and
    // the app is in front.
    d->holdCount = 0;
    d->hidden = false;
}

void SpokenAnswerController::startTicker() {
    // The weak pointer keeps the ticker from holding the controller; it re-arms before each tick
    // until the answer is reviewed.
    std::weak_ptr<SpokenAnswerController> weak = weak_from_this();
    d->ticker = d->clock.after(kTick, [weak] {
        const auto self = weak.lock();
        if (!self || self->d->disposed)
            return;
        // A reviewed answer has no clock left to move.
        if (self->d->answer.phase() != VoicePhase::reviewing)
            self->startTicker();
        self->tick();
    });
}

void SpokenAnswerController::tick() {
    const QDateTime now = d->now();
    const VoicePhase phase = d->answer.phase();
    if (phase == VoicePhase::recording && d->answer.capReached(now)) {
        // finish is not awaited; its coroutine holds the controller itself.
        finish(true);
        return;
    }
    // With the think time over and nothing holding or speaking, afterChange starts recording.
    if (d->answer.thinkOver(now) && d->holdCount == 0 && !d->hidden && !d->speaking) {
        afterChange();
        return;
    }
    // Refreshes elapsed time on screen while the clock runs.
    if (phase == VoicePhase::thinking || phase == VoicePhase::recording)
        notify();
}

QCoro::Task<void> SpokenAnswerController::readQuestion() {
    // Raised first, so an older read still awaiting its speak sees it was replaced.
    const int generation = ++d->speakGeneration;
    // Without a voice the question counts as spoken at once.
    if (!d->voice) {
        d->answer.questionSpoken(d->now());
        afterChange();
        co_return;
    }
    const auto self = shared_from_this();
    d->speaking = true;
    notify();
    bool spoken = false;
    try {
        spoken = co_await d->output.speak(d->question, *d->voice, d->prefs.rate);
    } catch (...) {
        spoken = false;
    }
    // A replaced read returns without touching speaking; stopSpeaking or a newer read owns it now.
    if (d->disposed || generation != d->speakGeneration)
        co_return;
    d->speaking = false;
    if (!spoken)
        d->questionUnplayed = true;
    d->answer.questionSpoken(d->now());
    afterChange();
}

void SpokenAnswerController::afterChange() {
    // Recording starts only when nothing holds the answer, the app is shown and no question is
    // being read.
    if (d->answer.thinkOver(d->now()) && d->holdCount == 0 && !d->hidden && !d->speaking)
        d->answer.startRecording(d->now());
    notify();
    if (d->answer.phase() == VoicePhase::recording)
        openMic();
}

QCoro::Task<void> SpokenAnswerController::openMic() {
    // Also returns when a run is already open or another openMic is running.
    if (!canListen() || d->activeRun || d->opening)
        co_return;
    const auto self = shared_from_this();
    d->opening = true;
    // The microphone never opens while the previous run or the interviewer's voice is still
    // being stopped: the recogniser would hear the end of either.
    for (;;) {
        Step pending;
        // Any pending stop will do; the loop scans again after each wait because new stops may
        // have been added meanwhile.
        for (const Step& step : d->pendingStops)
            if (step->pending())
                pending = step;
        if (!pending && d->silencing && d->silencing->pending())
            pending = d->silencing;
        if (!pending)
            break;
        co_await pending->wait();
        if (d->disposed)
            co_return;
    }
    // Checked again because holds, hides or a new run may have come during the waits.
    if (!canListen() || d->activeRun) {
        d->opening = false;
        co_return;
    }
    notify();
    // With a screen reader on, waits kScreenReaderGrace so its speech is not heard as the answer.
    if (d->screenReaderOn && d->screenReaderOn()) {
        const Step grace = wait(kScreenReaderGrace);
        co_await grace->wait();
        if (!canListen() || d->activeRun) {
            d->opening = false;
            co_return;
        }
    }

    // Each run gets a new id; the answer and every callback refer to the run by it.
    const int id = ++d->runCounter;
    d->activeRun = id;
    d->runStart = d->now();
    d->heardSomething = false;
    d->answer.beginRun(id);
    d->localeUsed = d->prefs.speechLocale;

    // Callbacks hold the controller weakly and carry the id, so late reports from a finished run
    // reach the right handling.
    std::weak_ptr<SpokenAnswerController> weak = self;
    SpeechInput::OnDone onDone = [weak, id] {
        if (const auto s = weak.lock())
            s->onRunEnded(id);
    };
    SpeechInput::OnError onError = [weak, id](ListenError kind) {
        if (const auto s = weak.lock())
            s->onRunError(id, kind);
    };
    // The final flag is not used; the answer gets every text by run id.
    SpeechInput::OnResult onResult = [weak, id](const QString& words, bool) {
        if (const auto s = weak.lock())
            s->onResult(id, words);
    };
    std::optional<ListenError> failed;
    try {
        failed = co_await d->input.listen(*d->localeUsed, std::move(onDone), std::move(onError),
                                          std::move(onResult));
    } catch (...) {
        failed = ListenError::other;
    }
    // A failed start counts only if this run is still the active one; quick is true, so
    // ListenError::other reads as "could not start".
    if (failed && !d->disposed && d->activeRun == id) {
        d->activeRun.reset();
        d->answer.endRun(id);
        stopForProblem(*failed, true);
    }
    d->opening = false;
}

void SpokenAnswerController::onResult(int id, const QString& text) {
    if (d->disposed)
        return;
    // Only blank-free words of the active run mark it as having heard something; words of a
    // stopping run still go to the answer.
    if (d->activeRun == id && !text.trimmed().isEmpty())
        d->heardSomething = true;
    d->answer.result(id, text);
    notify();
}

bool SpokenAnswerController::lastRunWasQuick() const {
    // A run that ends 1.2 s after starting with no words is quick; one ending after 2.5 s, or with
    // words, is not.
    return !d->heardSomething && d->runStart.msecsTo(d->now()) < std::chrono::milliseconds(kQuickRun).count();
}

void SpokenAnswerController::onRunEnded(int id) {
    if (d->disposed)
        return;
    // endRun is called for any id; restart logic only follows for the active run.
    d->answer.endRun(id);
    if (d->activeRun == id) {
        d->activeRun.reset();
        // quietAfterRun measures from here.
        d->lastRunEnd = d->now();
        const bool quick = lastRunWasQuick();
        // Quick ends count up in a row, e.g. 0, 1, 2; any run that is not quick resets the count
        // to 0.
        d->quickEnds = quick ? d->quickEnds + 1 : 0;
        if (d->quickEnds < kQuickEndsBeforePause) {
            cancelRestart();
            std::weak_ptr<SpokenAnswerController> weak = weak_from_this();
            // Restarts after quickBackOff for a quick end, otherwise after kRestartAfterRun; the
            // answer has no open run meanwhile.
            d->restartTimer = d->clock.after(quick ? quickBackOff(d->quickEnds) : kRestartAfterRun, [weak] {
                if (const auto self = weak.lock())
                    self->openMic();
            });
        } else {
            // The fifth quick end in a row pauses with kKeepsStopping and no restart.
            d->answer.pause(PauseCause::recogniser, d->now());
            d->problemKind = ListenError::other;
            d->problem = kKeepsStopping;
        }
    }
    notify();
}

void SpokenAnswerController::onRunError(int id, ListenError kind) {
    // A late error of a run we stopped, or of one already replaced, must not pause the run that
    // listens now.
    if (d->disposed || d->stoppedRuns.contains(id) || id != d->runCounter ||
        d->answer.phase() != VoicePhase::recording)
        return;
    cancelRestart();
    const bool quick = lastRunWasQuick();
    // The stop is not awaited; its step stays in pendingStops, so a later openMic waits for it.
    if (d->activeRun == id)
        stopListening();
    stopForProblem(kind, quick);
}

void SpokenAnswerController::stopForProblem(ListenError kind, bool quick) {
    // Only network errors pause with PauseCause::network; every other kind pauses as the
    // recogniser.
    d->answer.pause(kind == ListenError::network ? PauseCause::network : PauseCause::recogniser, d->now());
    d->problemKind = kind;
    d->problem = problemText(kind, quick);
    notify();
}

SpokenAnswerController::Step SpokenAnswerController::stopListening() {
    cancelRestart();
    // With no open run, returns the stop in progress, or an already finished step.
    if (!d->activeRun)
        return d->stopping ? d->stopping : finishedStep();
    const int id = *d->activeRun;
    d->activeRun.reset();
    // Marked stopped before stopRun starts, so an error the stop provokes is ignored.
    d->stoppedRuns.insert(id);
    auto step = std::make_shared<OneShot>();
    d->stopping = step;
    d->pendingStops.push_back(step);
    stopRun(id, step);
    return step;
}

QCoro::Task<void> SpokenAnswerController::stopRun(int id, Step step) {
    const auto self = shared_from_this();
    auto ended = std::make_shared<OneShot>();
    // The stop and kStopLimit race; whichever comes first completes ended.
    const Step limit = wait(kStopLimit);
    forward(limit, ended);
    stopInput(d->input, ended);
    co_await ended->wait();
    if (d->disposed) {
        // The clock and the input may be gone with the screen that owned this answer.
        step->complete(true);
        co_return;
    }
    // The limit is moot once the run has ended; completing it lets its forwarding step end too.
    for (auto it = d->waits.begin(); it != d->waits.end(); ++it) {
        if (it->second.done == limit) {
            it->second.timer.cancel();
            d->waits.erase(it);
            break;
        }
    }
    // Completing the limit also lets the forward coroutine waiting on it end.
    limit->complete(true);
    d->answer.endRun(id);
    d->lastRunEnd = d->now();
    // Only cleared when no newer stop has replaced it.
    if (d->stopping == step)
        d->stopping.reset();
    std::erase(d->pendingStops, step);
    step->complete(true);
    notify();
}

SpokenAnswerController::Step SpokenAnswerController::holdFor(PauseCause cause) {
    stopSpeaking();
    d->answer.pause(cause, d->now());
    // Stops an open run, or returns the stop in progress, or a finished step.
    const Step stopped = d->activeRun ? stopListening() : (d->stopping ? d->stopping : finishedStep());
    cancelRestart();
    notify();
    return stopped;
}

// Returns whether a question was being read, so callers can silence anyway when it was not.
bool SpokenAnswerController::stopSpeaking() {
    if (!d->speaking)
        return false;
    d->speaking = false;
    ++d->speakGeneration;
    silence();
    return true;
}

void SpokenAnswerController::silence() {
    // The new step replaces silencing; an earlier output stop still runs but openMic no longer
    // waits for it.
    d->silencing = std::make_shared<OneShot>();
    stopOutput(d->output, d->silencing);
}

void SpokenAnswerController::cancelRestart() {
    d->restartTimer.cancel();
}

void SpokenAnswerController::cancelInput() {
    cancelInputRun(d->input);
}

SpokenAnswerController::Step SpokenAnswerController::wait(std::chrono::milliseconds duration) {
    auto done = std::make_shared<OneShot>();
    // Once disposed, a wait completes at once and no timer is set.
    if (d->disposed) {
        done->complete(true);
        return done;
    }
    const quint64 id = d->nextWait++;
    std::weak_ptr<SpokenAnswerController> weak = weak_from_this();
    // The timer removes its own entry when it fires, so d->waits holds only pending waits.
    TimerHandle timer = d->clock.after(duration, [weak, id, done] {
        if (const auto self = weak.lock())
            self->d->waits.erase(id);
        done->complete(true);
    });
    d->waits.emplace(id, State::Wait{timer, done});
    return done;
}

QCoro::Task<void> SpokenAnswerController::quietAfterRun() {
    if (!d->lastRunEnd)
        co_return;
    // A run that ended 120 ms ago leaves 300 - 120 = 180 ms to wait; none at all when no run has
    // ended.
    const qint64 since = d->lastRunEnd->msecsTo(d->now());
    const qint64 left = std::chrono::milliseconds(kQuietAfterRun).count() - since;
    if (left <= 0)
        co_return;
    const auto self = shared_from_this();
    const Step quiet = wait(std::chrono::milliseconds(left));
    co_await quiet->wait();
}
