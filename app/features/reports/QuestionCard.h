#pragma once

#include "domain/practice/PracticeRecords.h"

#include <QFrame>

class Container;
class QLabel;
class QToolButton;
class QVBoxLayout;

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
    QWidget* buildContent();

    // The content is built when the card is first opened: a report of nine closed cards then
    // appears without laying out the text nobody has asked to read yet.
    Container& m_container;
    const ReportQuestion m_question;
    bool m_expanded = false;
    QToolButton* m_toggle;
    QVBoxLayout* m_column;
    QWidget* m_content = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
};
