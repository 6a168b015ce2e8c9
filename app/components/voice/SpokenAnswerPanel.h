#pragma once

#include "domain/voice/VoiceAnswer.h"

#include <QWidget>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QFrame;
class SpokenAnswerController;

// Shows one spoken answer on the practice screen: where it stands, its clock, any problem, what
// was heard, and the buttons that make sense now. Redraws whenever the controller changes.
class SpokenAnswerPanel final : public QWidget {
    Q_OBJECT
  public:
    // `voiceOnly`: the question is heard and not shown, and so is the transcript (only its length).
    SpokenAnswerPanel(std::shared_ptr<SpokenAnswerController> controller, bool voiceOnly,
                      QWidget* parent = nullptr);
    ~SpokenAnswerPanel() override;

    void setVoiceOnly(bool voiceOnly);
    bool voiceOnly() const { return m_voiceOnly; }
    // The first button shown, where focus lands when the phase changes; none when no button shows.
    QPushButton* firstAction() const;

  private:
    void redraw();

    std::shared_ptr<SpokenAnswerController> m_controller;
    bool m_voiceOnly;
    std::optional<VoicePhase> m_shownPhase;
    QString m_spokenStatus;
    std::optional<QString> m_shownProblem;

    QWidget* m_unplayed;
    QLabel* m_unplayedQuestion;
    QLabel* m_mic;
    QLabel* m_status;
    QLabel* m_clock;
    QLabel* m_think;
    QLabel* m_expect;
    QLabel* m_problem;
    QFrame* m_transcriptBox;
    QLabel* m_transcript;
    QLabel* m_wordsHeard;
    QPushButton* m_startNow;
    QPushButton* m_resumeHeld;
    QPushButton* m_pause;
    QPushButton* m_resume;
    QPushButton* m_finish;
    QPushButton* m_replay;
};
