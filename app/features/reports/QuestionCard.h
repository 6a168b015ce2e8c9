#pragma once

#include <QFrame>

class Container;
class QLabel;
class QToolButton;
struct ReportQuestion;

// One question of a report as a card that opens in place: the question and how it scored, then,
// once opened, the answer, the follow-up, the feedback, a stronger answer and a way to report the
// feedback. Closed at first.
class QuestionCard final : public QFrame {
    Q_OBJECT
  public:
    QuestionCard(Container& container, const ReportQuestion& question, bool panel, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* buildContent(Container& container, const ReportQuestion& question);

    bool m_expanded = false;
    QToolButton* m_toggle;
    QWidget* m_content;
    QLabel* m_title;
    QLabel* m_subtitle;
};
