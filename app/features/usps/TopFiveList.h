#pragma once

#include "domain/usp/Usp.h"

#include <QList>
#include <QStringList>
#include <QToolButton>
#include <QWidget>
#include <functional>

class QFrame;
class QVBoxLayout;
class UspCard;

// The round badge that leads a top-five card: shows the rank, starts a drag when pulled, and
// moves the card with Alt+Up and Alt+Down.
class RankHandle final : public QToolButton {
    Q_OBJECT
  public:
    explicit RankHandle(const QString& uspId, QWidget* parent = nullptr);

    const QString& uspId() const { return m_id; }
    // Shows `position` (1-based) of `count`.
    void setRank(int position, int count);

    static const QString& mimeType();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    QString m_id;
    QPoint m_pressedAt;
    bool m_pressed = false;
};

// The top five as a column of cards the candidate ranks by dragging a card's handle to a new place
// or, from the keyboard, with Alt+Up and Alt+Down on any of the card's controls. A move shows at
// once and is announced with the new order of ids; whoever saves it rebuilds the list afterwards.
class TopFiveList final : public QWidget {
    Q_OBJECT
  public:
    // Builds a card for a USP around its handle.
    using CardMaker = std::function<UspCard*(const Usp& usp, RankHandle* handle)>;

    TopFiveList(const QList<Usp>& ranked, const CardMaker& makeCard, QWidget* parent = nullptr);

    // Moving stops while the screen is busy.
    void setBusy(bool busy);
    QStringList order() const;
    // Moves the card at `from` to `to` (both 0-based, `to` counted after taking it out); false when
    // nothing moved.
    bool move(int from, int to);

  Q_SIGNALS:
    void reordered(const QStringList& ids);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    int indexOf(const QString& id) const;
    // Where a card dropped at `y` lands, counted among the cards without the dragged one.
    int dropIndex(int y, int dragged) const;
    void renumber();

    QVBoxLayout* m_column;
    QList<UspCard*> m_cards;
    QFrame* m_indicator;
    bool m_busy = false;
};
