/*
 * Speaks one utterance at a time through the platform synthesiser and turns its start, completion,
 * cancel and error callbacks into a single true or false result per utterance. speak builds a
 * Speech record as m_current, waits out any quiet period, sets voice and rate, issues the text and
 * then waits on the record's OneShot, which finish settles. Two timers bound each utterance:
 * startTimeout until the synthesiser reports a start, then longest() until it reports an end. Each
 * stop of the engine opens a quiet period that holds the next utterance back, and m_alive lets
 * handlers, timers and resumed coroutines see that the object is gone.
 */
#include "core/speech/PluginSpeechOutput.h"

#include "core/speech/VoiceChoice.h"
#include "platform/SpeechSynthesiser.h"

#include <algorithm>
#include <cmath>

namespace {

// Absent keys read as the text "null", which no locale or name hint matches.
QString textOf(const platform::SynthVoiceMap& map, const QString& key) {
    return map.contains(key) ? map.value(key) : QStringLiteral("null");
}

// Unlike textOf, an absent key stays absent, so voiceQuality can tell a missing identifier or
// quality apart from any text.
std::optional<QString> optionalTextOf(const platform::SynthVoiceMap& map, const QString& key) {
    if (!map.contains(key))
        return std::nullopt;
    return map.value(key);
}

TtsVoice voiceOf(const platform::SynthVoiceMap& map) {
    TtsVoice voice;
    voice.name = textOf(map, QStringLiteral("name"));
    voice.locale = textOf(map, QStringLiteral("locale"));
    // Only the exact text "1" marks a voice as needing the network; anything else counts as
    // offline.
    voice.offline = map.value(QStringLiteral("network_required")) != QLatin1String("1");
    voice.quality = voiceQuality(optionalTextOf(map, QStringLiteral("identifier")),
                                 optionalTextOf(map, QStringLiteral("quality")));
    // Compared case-insensitively; a gender other than female or male leaves voice.female as
    // TtsVoice initialises it.
    const QString gender = textOf(map, QStringLiteral("gender")).toLower();
    if (gender == QLatin1String("female"))
        voice.female = true;
    else if (gender == QLatin1String("male"))
        voice.female = false;
    return voice;
}

} // namespace

std::chrono::milliseconds longest(const QString& text, double rate) {
    const double clamped = std::clamp(rate, 0.5, 2.0);
    // For a 10-character text at rate 1.0 this is 10 * 140 / 1.0 = 1400 ms, plus 3000 gives 4400
    // ms; a rate of 3.0 is clamped to 2.0 and gives 700 + 3000 = 3700 ms.
    const auto ms = static_cast<qint64>(std::llround(double(text.size()) * 140.0 / clamped));
    return std::chrono::milliseconds(ms + 3000);
}

PluginSpeechOutput::PluginSpeechOutput(platform::SpeechSynthesiser& synthesiser, Clock& clock)
    : m_synth(synthesiser), m_clock(clock) {}

PluginSpeechOutput::~PluginSpeechOutput() {
    *m_alive = false;
    m_quietTimer.cancel();
    // Whoever waits for the current utterance or the quiet period hears "not spoken" and returns.
    if (m_current) {
        m_current->timer.cancel();
        m_current->result->complete(false);
    }
    if (m_quiet)
        m_quiet->complete(true);
}

QCoro::Task<bool> PluginSpeechOutput::speak(QString text, TtsVoice voice, double rate) {
    const std::shared_ptr<bool> alive = m_alive;
    if (m_current) {
        // A copy is needed: finish resets m_current, and passing m_current itself would let the
        // record go while finish still uses it.
        SpeechPtr previous = m_current;
        finish(previous, false);
        // The old utterance is settled before the engine is stopped, so its caller learns false
        // without waiting on the stop.
        co_await stopEngine();
        if (!*alive)
            co_return false;
    }

    auto speech = std::make_shared<Speech>();
    speech->text = text;
    speech->rate = rate;
    // Kept in a local because the coroutine still waits on it after stop or a newer speak has
    // dropped the record from m_current.
    const std::shared_ptr<OneShot> result = speech->result;
    m_current = speech;

    // Stopped or replaced while waiting: its result is already settled, so there is no reason to
    // sit out the rest of the quiet period.
    while (*alive && m_current == speech && m_quiet && m_quiet->pending()) {
        const std::shared_ptr<OneShot> quiet = m_quiet;
        co_await quiet->wait();
    }
    // Another call took over while waiting, and that call already settled this result, so the wait
    // returns its value at once.
    if (!*alive || m_current != speech) {
        const bool spoken = co_await result->wait();
        co_return spoken;
    }

    // Built outside the await: g++ 12 miscompiles braced initialisers in a co_await expression.
    platform::SynthVoiceMap voiceMap;
    voiceMap.insert(QStringLiteral("name"), voice.name);
    voiceMap.insert(QStringLiteral("locale"), voice.locale);
    bool prepared = true;
    try {
        // Handlers are installed on the first speak only; m_handlersInstalled keeps them from
        // being set twice.
        if (!m_handlersInstalled)
            setup();
        co_await m_synth.setVoice(std::move(voiceMap));
        // Checked again because setVoice suspended; a rate of 1.0 reaches the synthesiser as 0.45.
        if (*alive && m_current == speech)
            co_await m_synth.setSpeechRate(rate * 0.5 * 0.9);
    } catch (...) {
        prepared = false;
    }
    if (!*alive || m_current != speech) {
        const bool spoken = co_await result->wait();
        co_return spoken;
    }
    // A failed voice or rate call ends the utterance as not spoken without the text ever being
    // issued.
    if (!prepared) {
        finish(speech, false);
        co_return false;
    }

    // From here start and end reports count for this record; started() and ended() ignore them
    // while issued is false.
    speech->issued = true;
    // Until a start is reported, running out the timer gives the utterance up as not spoken.
    arm(speech, startTimeout, false);
    int accepted = 0;
    try {
        // Only a result of 1 counts as accepted; a throw is treated as 0 and both end the
        // utterance as not spoken.
        accepted = co_await m_synth.speak(text);
    } catch (...) {
        accepted = 0;
    }
    if (*alive && accepted != 1)
        finish(speech, false);

    const bool spoken = co_await result->wait();
    co_return spoken;
}

QCoro::Task<void> PluginSpeechOutput::stop() {
    // finish then finds m_current empty and only settles the result; the engine is stopped and a
    // quiet period begins even when nothing was speaking.
    SpeechPtr speech = std::move(m_current);
    m_current.reset();
    if (speech)
        finish(speech, false);
    co_await stopEngine();
}

QCoro::Task<QList<TtsVoice>> PluginSpeechOutput::voices() {
    // The cache is handed out as a copy, so callers cannot change it.
    if (!m_voiceCache.isEmpty())
        co_return QList<TtsVoice>(m_voiceCache);
    const std::shared_ptr<bool> alive = m_alive;
    QList<TtsVoice> found;
    try {
        const QList<platform::SynthVoiceMap> maps = co_await m_synth.voices();
        for (const platform::SynthVoiceMap& map : maps)
            found << voiceOf(map);
    } catch (...) {
        co_return QList<TtsVoice>();
    }
    // An empty answer is not kept: the synthesiser may list its voices only once it has loaded.
    if (*alive && !found.isEmpty())
        m_voiceCache = found;
    co_return found;
}

void PluginSpeechOutput::setup() {
    const std::shared_ptr<bool> alive = m_alive;
    platform::SpeechHandlers handlers;
    // Each handler captures this together with alive and does nothing once the object is gone.
    handlers.onStart = [this, alive] {
        if (*alive)
            started();
    };
    handlers.onCompletion = [this, alive] {
        if (*alive)
            ended(true);
    };
    handlers.onCancel = [this, alive] {
        if (*alive)
            ended(false);
    };
    // The error text is not used: any error ends the utterance as not spoken.
    handlers.onError = [this, alive](const QString&) {
        if (*alive)
            ended(false);
    };
    m_synth.setHandlers(std::move(handlers));
    // Completion is taken from onCompletion; the speak call is only checked for acceptance.
    m_synth.setAwaitSpeakCompletion(false);
    m_handlersInstalled = true;
}

// Cancelling first keeps one live timer per record; the weak pointer lets a finished record go,
// and giveUp ignores a record that is no longer current.
void PluginSpeechOutput::arm(const SpeechPtr& speech, std::chrono::milliseconds after, bool ok) {
    speech->timer.cancel();
    std::weak_ptr<Speech> weak = speech;
    const std::shared_ptr<bool> alive = m_alive;
    // ok is what the timeout reports: false before a start, true once started, so running out the
    // longest time counts as spoken.
    speech->timer = m_clock.after(after, [this, weak, alive, ok] {
        if (!*alive)
            return;
        if (SpeechPtr s = weak.lock())
            giveUp(s, ok);
    });
}

void PluginSpeechOutput::finish(const SpeechPtr& speech, bool ok) {
    speech->timer.cancel();
    speech->result->complete(ok);
    if (m_current == speech)
        m_current.reset();
}

// Only the current utterance can be given up; a timer of a replaced one does nothing.
void PluginSpeechOutput::giveUp(const SpeechPtr& speech, bool ok) {
    if (m_current != speech)
        return;
    finish(speech, ok);
    // Nobody waits for the synthesiser to go quiet here; the quiet period holds the next utterance.
    stopEngine();
}

void PluginSpeechOutput::started() {
    SpeechPtr speech = m_current;
    // Ignores starts before the text was issued, repeated starts and starts after the result has
    // been settled.
    if (!speech || !speech->issued || speech->started || !speech->result->pending())
        return;
    speech->started = true;
    // The start timeout is replaced by the longest allowed run, e.g. 4400 ms for 10 characters at
    // rate 1.0.
    arm(speech, longest(speech->text, speech->rate), true);
}

void PluginSpeechOutput::ended(bool ok) {
    SpeechPtr speech = m_current;
    // An end before any start report is ignored; the start timeout then decides the result.
    if (!speech || !speech->issued || !speech->started)
        return;
    finish(speech, ok);
}

QCoro::Task<void> PluginSpeechOutput::stopEngine() {
    // The quiet period starts before the stop is requested, so a speak arriving during the stop
    // already waits.
    startQuiet();
    try {
        co_await m_synth.stop();
    } catch (...) {
        // The quiet period already keeps the next utterance away; nothing else to do.
    }
}

void PluginSpeechOutput::startQuiet() {
    m_quietTimer.cancel();
    // The previous period is completed so its waiters loop round in speak and pick up the new one.
    std::shared_ptr<OneShot> previous = m_quiet;
    m_quiet = std::make_shared<OneShot>();
    if (previous)
        previous->complete(true);
    // The timer captures the OneShot rather than this, so it can fire safely after destruction.
    m_quietTimer = m_clock.after(quietPeriod, [quiet = m_quiet] { quiet->complete(true); });
}
