#include "domain/voice/VoiceAnswer.h"

#include <algorithm>

namespace {

using Duration = VoiceAnswer::Duration;
using std::chrono::duration_cast;

// QDateTime counts whole milliseconds; the record keeps microseconds so that sums of many short
// stretches never lose anything to rounding.
Duration since(const QDateTime& from, const QDateTime& now) {
    return duration_cast<Duration>(std::chrono::milliseconds(from.msecsTo(now)));
}

int wholeSeconds(Duration d) {
    return static_cast<int>(duration_cast<std::chrono::seconds>(d).count());
}

int ceilSeconds(Duration d) {
    const auto ms = duration_cast<std::chrono::milliseconds>(d).count();
    return static_cast<int>((ms + 999) / 1000);
}

Duration secondsOf(int s) {
    return duration_cast<Duration>(std::chrono::seconds(s));
}

} // namespace

VoiceAnswer::VoiceAnswer(int thinkSeconds, int targetSeconds)
    : m_thinkSeconds(thinkSeconds), m_targetSeconds(targetSeconds), m_thinkLeft(secondsOf(thinkSeconds)) {}

void VoiceAnswer::questionSpoken(const QDateTime& now) {
    if (m_phase != VoicePhase::speakingQuestion)
        return;
    m_questionDone = true;
    m_thinkLeft = secondsOf(m_thinkSeconds);
    if (m_thinkSeconds > 0) {
        m_phase = VoicePhase::thinking;
        m_thinkStartedAt = now;
    } else {
        startRecording(now);
    }
}

void VoiceAnswer::startRecording(const QDateTime& now) {
    switch (m_phase) {
    case VoicePhase::speakingQuestion:
    case VoicePhase::thinking:
    case VoicePhase::held:
        m_thinkStartedAt.reset();
        m_heldFrom.reset();
        m_pauseCause.reset();
        m_phase = VoicePhase::recording;
        m_recordingSince = now;
        break;
    case VoicePhase::paused:
        resume(now);
        break;
    default:
        break;
    }
}

void VoiceAnswer::pause(PauseCause cause, const QDateTime& now) {
    switch (m_phase) {
    case VoicePhase::speakingQuestion:
    case VoicePhase::thinking:
        if (m_phase == VoicePhase::thinking) {
            m_thinkLeft = thinkLeftNow(now);
            m_thinkStartedAt.reset();
        }
        m_heldFrom = m_phase;
        m_phase = VoicePhase::held;
        m_pauseCause = cause;
        break;
    case VoicePhase::recording:
        m_recorded += since(*m_recordingSince, now);
        m_recordingSince.reset();
        m_phase = VoicePhase::paused;
        m_pauseCause = cause;
        m_pausedSince = now;
        break;
    case VoicePhase::held:
    case VoicePhase::paused:
        // Only a dialog's pause gives way: the candidate's own pause, or a problem, stays what it
        // is whatever opens over it.
        if (m_pauseCause == PauseCause::dialog)
            m_pauseCause = cause;
        break;
    default:
        break;
    }
}

void VoiceAnswer::resume(const QDateTime& now) {
    if (m_phase == VoicePhase::held) {
        if (m_heldFrom == VoicePhase::thinking) {
            m_phase = VoicePhase::thinking;
            m_thinkStartedAt = now;
        } else {
            m_phase = VoicePhase::speakingQuestion;
        }
        m_heldFrom.reset();
        m_pauseCause.reset();
    } else if (m_phase == VoicePhase::paused) {
        m_pausedTotal += since(*m_pausedSince, now);
        m_pausedSince.reset();
        m_pauseCause.reset();
        m_phase = VoicePhase::recording;
        m_recordingSince = now;
    }
}

void VoiceAnswer::beginFinish(const QDateTime& now) {
    switch (m_phase) {
    case VoicePhase::recording:
        m_recorded += since(*m_recordingSince, now);
        m_recordingSince.reset();
        break;
    case VoicePhase::paused:
        m_pausedTotal += since(*m_pausedSince, now);
        m_pausedSince.reset();
        break;
    case VoicePhase::speakingQuestion:
    case VoicePhase::thinking:
    case VoicePhase::held:
        m_thinkStartedAt.reset();
        break;
    default:
        return;
    }
    enterFinishing();
}

void VoiceAnswer::enterFinishing() {
    m_heldFrom.reset();
    m_pauseCause.reset();
    m_phase = VoicePhase::finishing;
}

void VoiceAnswer::finish(const QDateTime& now) {
    if (m_phase == VoicePhase::reviewing)
        return;
    beginFinish(now);
    commitOpenText();
    m_runId.reset();
    m_phase = VoicePhase::reviewing;
}

void VoiceAnswer::replay(const QDateTime& now) {
    if (m_phase == VoicePhase::finishing || m_phase == VoicePhase::reviewing)
        return;
    const bool firstReading =
        !m_questionDone && (m_phase == VoicePhase::speakingQuestion ||
                            (m_phase == VoicePhase::held && m_heldFrom == VoicePhase::speakingQuestion));
    if (!firstReading)
        ++m_replays;
    switch (m_phase) {
    case VoicePhase::speakingQuestion:
    case VoicePhase::thinking:
    case VoicePhase::held:
        m_thinkStartedAt.reset();
        m_heldFrom.reset();
        m_pauseCause.reset();
        m_phase = VoicePhase::speakingQuestion;
        break;
    case VoicePhase::recording:
        pause(PauseCause::user, now);
        break;
    default:
        break;
    }
}

void VoiceAnswer::setThinkSeconds(int seconds, const QDateTime& now) {
    m_thinkSeconds = seconds;
    if (m_phase == VoicePhase::speakingQuestion || m_phase == VoicePhase::held) {
        m_thinkLeft = secondsOf(seconds);
    } else if (m_phase == VoicePhase::thinking) {
        m_thinkLeft = secondsOf(seconds);
        m_thinkStartedAt = now;
    }
}

void VoiceAnswer::beginRun(int id) {
    commitOpenText();
    m_runId = id;
}

void VoiceAnswer::endRun(int id) {
    if (m_runId != id)
        return;
    commitOpenText();
    m_runId.reset();
}

void VoiceAnswer::result(int id, const QString& text) {
    if (m_phase == VoicePhase::reviewing || m_runId != id)
        return;
    // The recogniser sometimes sends an empty result before its final one: that must not wipe
    // what it heard.
    const QString trimmed = text.trimmed();
    if (!trimmed.isEmpty())
        m_openText = trimmed;
}

void VoiceAnswer::commitOpenText() {
    if (!m_openText.isEmpty())
        m_segments << m_openText;
    m_openText.clear();
}

QString VoiceAnswer::transcript() const {
    QStringList parts = m_segments;
    if (!m_openText.isEmpty())
        parts << m_openText;
    return parts.join(u' ');
}

int VoiceAnswer::answerSeconds(const QDateTime& now) const {
    Duration total = m_recorded;
    if (m_recordingSince)
        total += since(*m_recordingSince, now);
    return wholeSeconds(total);
}

int VoiceAnswer::pausedSeconds(const QDateTime& now) const {
    Duration total = m_pausedTotal;
    if (m_pausedSince)
        total += since(*m_pausedSince, now);
    return wholeSeconds(total);
}

VoiceAnswer::Duration VoiceAnswer::thinkLeftNow(const QDateTime& now) const {
    if (m_phase != VoicePhase::thinking || !m_thinkStartedAt)
        return m_thinkLeft;
    return std::max(Duration{0}, m_thinkLeft - since(*m_thinkStartedAt, now));
}

bool VoiceAnswer::thinkOver(const QDateTime& now) const {
    return m_phase == VoicePhase::thinking && thinkLeftNow(now) == Duration{0};
}

int VoiceAnswer::thinkRemaining(const QDateTime& now) const {
    const bool counting = m_phase == VoicePhase::thinking ||
                          (m_phase == VoicePhase::held && m_heldFrom == VoicePhase::thinking);
    return counting ? ceilSeconds(thinkLeftNow(now)) : 0;
}

int VoiceAnswer::thinkBudget() const {
    return ceilSeconds(m_thinkLeft);
}

bool VoiceAnswer::capReached(const QDateTime& now) const {
    return answerSeconds(now) > 899;
}

bool VoiceAnswer::overTarget(const QDateTime& now) const {
    return answerSeconds(now) > m_targetSeconds;
}

QString clockLabel(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
