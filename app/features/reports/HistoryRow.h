#pragma once

#include <QFrame>

struct HistoryItem;

// One finished session in the history: its kind as an icon, its title (two lines at most), the
// date and pathway, and its overall score or a chevron. Activated by a click or by Enter/Space
// when focused; screen readers hear a button named by its title.
class HistoryRow final : public QFrame {
    Q_OBJECT
  public:
    explicit HistoryRow(const HistoryItem& item, QWidget* parent = nullptr);

  Q_SIGNALS:
    void activated();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    bool m_pressed = false;
};
