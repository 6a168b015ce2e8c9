#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

// The phase of a spoken answer.
enum class VoicePhase { speakingQuestion, thinking, recording, paused, held, finishing, reviewing };

// Why a spoken answer is paused.
enum class PauseCause { user, dialog, appHidden, network, recogniser };

// The state of one spoken answer: its phase, its clocks and the transcript built from successive
// listening runs. Every operation is given the current time, so the record needs no clock.
// Operations called from a phase they do not apply to are ignored.
class VoiceAnswer {
  public:
    using Duration = std::chrono::microseconds;

    VoiceAnswer(int thinkSeconds, int targetSeconds);

    // --- transitions ---
    void questionSpoken(const QDateTime& now);
    void startRecording(const QDateTime& now);
    void pause(PauseCause cause, const QDateTime& now);
    void resume(const QDateTime& now);
    void beginFinish(const QDateTime& now);
    void finish(const QDateTime& now);
    void replay(const QDateTime& now);
    void setThinkSeconds(int seconds, const QDateTime& now);

    // --- transcript, by listening run ---
    void beginRun(int id);
    void endRun(int id);
    void result(int id, const QString& text);

    // --- state ---
    int thinkSeconds() const { return m_thinkSeconds; }
    int targetSeconds() const { return m_targetSeconds; }
    VoicePhase phase() const { return m_phase; }
    std::optional<PauseCause> pauseCause() const { return m_pauseCause; }
    std::optional<VoicePhase> heldFrom() const { return m_heldFrom; }
    int replays() const { return m_replays; }
    bool questionDone() const { return m_questionDone; }
    std::optional<int> runId() const { return m_runId; }
    Duration thinkLeft() const { return m_thinkLeft; }
    const QStringList& segments() const { return m_segments; }
    const QString& openText() const { return m_openText; }

    // --- derived ---
    QString transcript() const;
    int answerSeconds(const QDateTime& now) const;
    int pausedSeconds(const QDateTime& now) const;
    bool thinkOver(const QDateTime& now) const;
    int thinkRemaining(const QDateTime& now) const;
    int thinkBudget() const;
    bool capReached(const QDateTime& now) const;
    bool overTarget(const QDateTime& now) const;

  private:
    Duration thinkLeftNow(const QDateTime& now) const;
    void enterFinishing();
    void commitOpenText();

    int m_thinkSeconds;
    int m_targetSeconds;
    VoicePhase m_phase = VoicePhase::speakingQuestion;
    std::optional<PauseCause> m_pauseCause;
    std::optional<VoicePhase> m_heldFrom;
    int m_replays = 0;
    bool m_questionDone = false;
    Duration m_thinkLeft;
    std::optional<QDateTime> m_thinkStartedAt;
    QStringList m_segments;
    QString m_openText;
    std::optional<int> m_runId;
    std::optional<QDateTime> m_recordingSince;
    Duration m_recorded{0};
    std::optional<QDateTime> m_pausedSince;
    Duration m_pausedTotal{0};
};

// "m:ss": 7 seconds show as 0:07, 750 seconds as 12:30.
QString clockLabel(int seconds);
