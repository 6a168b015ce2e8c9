#pragma once

#include <QLabel>

// A word-wrapped label that shows at most `maxLines` lines of its text, the last one cut with an
// ellipsis when the text is longer. Screen readers get the whole text.
class ClampedLabel final : public QLabel {
    Q_OBJECT
  public:
    ClampedLabel(const QString& text, int maxLines, QWidget* parent = nullptr);

    QString fullText() const { return m_full; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void clamp();

    QString m_full;
    int m_maxLines;
};
