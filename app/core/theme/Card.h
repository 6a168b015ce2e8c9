#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;

// A tappable card: optional leading icon, a title, a subtitle and a trailing chevron. Activated by
// a click or by Enter/Space when focused; screen readers read it as a button named by its title.
class Card final : public QFrame {
    Q_OBJECT
  public:
    Card(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setIcon(const QIcon& icon);
    // A round badge in the leading place, holding a short text (a category number, say);
    // `emphasised` gives it the primary container colour.
    void setBadge(const QString& text, bool emphasised);
    QString title() const;
    QString subtitle() const;

  Q_SIGNALS:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    bool m_pressed = false;
};
