/*
 * Lets the user reorder a ranked list of cards by dragging a numbered handle or by pressing Alt+Up
 * or Alt+Down. RankHandle starts a QDrag carrying its id under a private MIME type once the
 * pointer moves past the drag distance. TopFiveList accepts only ids it holds, draws a drop line
 * while dragging and calls move on drop. Keyboard moves and drops both go through move, which
 * updates m_cards and the layout together, renumbers the handles and emits reordered with the new
 * id order. While busy is set, move, drag entry, drag moves and drops are all refused.
 */
#include "features/usps/TopFiveList.h"

#include "core/theme/AppTheme.h"
#include "features/usps/UspCard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace {
// The gap between cards; the drop line is drawn in the middle of it, kSpacing / 2 = 5 px from a
// card.
constexpr int kSpacing = 10;
} // namespace

// ---- RankHandle --------------------------------------------------------------------------------

RankHandle::RankHandle(const QString& uspId, QWidget* parent) : QToolButton(parent), m_id(uspId) {
    setObjectName(QStringLiteral("uspRank_") + uspId);
    // The 32 px size together with the 16 px border radius makes the handle a circle.
    setFixedSize(32, 32);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setToolTip(QStringLiteral("Drag to reorder (or Alt+Up, Alt+Down)"));
    setStyleSheet(QStringLiteral("QToolButton { background: #D9E8FA; color: #041A4E; border-radius: 16px; "
                                 "padding: 0; font-weight: 700; }"
                                 "QToolButton:focus { border: 2px solid #12B4E7; }"));
}

const QString& RankHandle::mimeType() {
    // A single static string, so the drag side and the drop side always compare against the same
    // type.
    static const QString type = QStringLiteral("application/x-panelwise-usp");
    return type;
}

void RankHandle::setRank(int position, int count) {
    setText(QString::number(position));
    // For example, "Position 2 of 5".
    setAccessibleName(QStringLiteral("Position %1 of %2").arg(position).arg(count));
    setAccessibleDescription(QStringLiteral("Drag, or press Alt+Up or Alt+Down, to move it"));
}

void RankHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The press point is used both to measure drag distance and to place the drag image's hot
        // spot.
        m_pressed = true;
        m_pressedAt = event->position().toPoint();
    }
    QToolButton::mousePressEvent(event);
}

void RankHandle::mouseMoveEvent(QMouseEvent* event) {
    // Ordinary button handling continues until the left button is held and the pointer has moved
    // at least startDragDistance, measured as a Manhattan length.
    if (!m_pressed || !isEnabled() || !(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
        QToolButton::mouseMoveEvent(event);
        return;
    }
    m_pressed = false;
    // Clears the pressed state so the button is not left drawn as pressed once the drag takes
    // over.
    setDown(false);
    auto* data = new QMimeData;
    data->setData(mimeType(), m_id.toUtf8());
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The whole card follows the pointer, faded, so it is clear what is being moved.
    if (QWidget* card = parentWidget()) {
        QPixmap picture = card->grab();
        QPixmap faded(picture.size());
        // Copying the device pixel ratio keeps the faded copy the same displayed size as the grab
        // on high-DPI screens.
        faded.setDevicePixelRatio(picture.devicePixelRatio());
        faded.fill(Qt::transparent);
        QPainter painter(&faded);
        painter.setOpacity(0.8);
        painter.drawPixmap(0, 0, picture);
        painter.end();
        drag->setPixmap(faded);
        // The press point is mapped into card coordinates, so the card image stays under the
        // pointer where it was grabbed.
        drag->setHotSpot(mapTo(card, m_pressedAt));
    }
    // exec blocks until the drop or cancel; the list's dropEvent does the actual reorder.
    drag->exec(Qt::MoveAction);
}

// ---- TopFiveList -------------------------------------------------------------------------------

TopFiveList::TopFiveList(const QList<Usp>& ranked, const CardMaker& makeCard, QWidget* parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_indicator(new QFrame(this)) {
    setObjectName(QStringLiteral("topFiveList"));
    setAcceptDrops(true);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(kSpacing);
    for (const Usp& usp : ranked) {
        auto* handle = new RankHandle(usp.id);
        UspCard* card = makeCard(usp, handle);
        // Reparented to the list whatever parent makeCard gave it.
        card->setParent(this);
        m_cards << card;
        m_column->addWidget(card);
        // Any of the card's controls takes the keyboard moves: the handle and the menu alike.
        for (QAbstractButton* control : card->findChildren<QAbstractButton*>())
            control->installEventFilter(this);
    }
    m_indicator->setObjectName(QStringLiteral("dropIndicator"));
    m_indicator->setFixedHeight(3);
    m_indicator->setStyleSheet(QStringLiteral("background: #0366C6; border: none;"));
    // The indicator is a child of the list but not in the layout; dragMoveEvent places it by hand.
    m_indicator->hide();
    // Numbers the handles 1 to n in list order.
    renumber();
}

void TopFiveList::setBusy(bool busy) {
    m_busy = busy;
    // Only handles are disabled here; move and the drag handlers also check m_busy themselves.
    for (UspCard* card : m_cards)
        if (card->handle())
            card->handle()->setEnabled(!busy);
}

QStringList TopFiveList::order() const {
    QStringList ids;
    for (const UspCard* card : m_cards)
        ids << card->uspId();
    return ids;
}

int TopFiveList::indexOf(const QString& id) const {
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        if (m_cards[i]->uspId() == id)
            return static_cast<int>(i);
    return -1;
}

bool TopFiveList::move(int from, int to) {
    const int count = static_cast<int>(m_cards.size());
    // Rejects busy, out-of-range and no-op moves; for example, Alt+Up on the first card asks for
    // index -1 and ends here.
    if (m_busy || from < 0 || from >= count || to < 0 || to >= count || from == to)
        return false;
    // to indexes the list after removal: moving 0 to 2 in [A, B, C] gives [B, C, A].
    UspCard* card = m_cards.takeAt(from);
    m_cards.insert(to, card);
    m_column->removeWidget(card);
    // Layout indexes match list indexes because the cards are the only items added to the layout.
    m_column->insertWidget(to, card);
    renumber();
    Q_EMIT reordered(order());
    return true;
}

void TopFiveList::renumber() {
    const int count = static_cast<int>(m_cards.size());
    for (int i = 0; i < count; ++i)
        if (auto* handle = qobject_cast<RankHandle*>(m_cards[i]->handle()))
            handle->setRank(i + 1, count);
}

bool TopFiveList::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool up = key->key() == Qt::Key_Up;
        // The modifiers must be exactly Alt, so Alt+Shift+Up is left alone.
        if ((up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::AltModifier) {
            for (qsizetype i = 0; i < m_cards.size(); ++i) {
                // watched may be any button inside a card, so the card is found by ancestry rather
                // than by identity.
                if (m_cards[i]->isAncestorOf(static_cast<QWidget*>(watched))) {
                    move(static_cast<int>(i), static_cast<int>(i) + (up ? -1 : 1));
                    break;
                }
            }
            // Taken either way: a plain arrow would move the focus instead.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Counts the cards other than the dragged one whose centre lies above y. This gives the insertion
// index in the list without the dragged card, which is what move expects. With centres 20, 70 and
// 120, dragging card 0 to y = 100 gives 1.
int TopFiveList::dropIndex(int y, int dragged) const {
    int index = 0;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (i == dragged)
            continue;
        if (y > m_cards[i]->geometry().center().y())
            ++index;
    }
    return index;
}

void TopFiveList::dragEnterEvent(QDragEnterEvent* event) {
    // A drag without this MIME type gives an empty id, which indexOf does not find, so foreign
    // drags are refused.
    const QString id = QString::fromUtf8(event->mimeData()->data(RankHandle::mimeType()));
    if (m_busy || indexOf(id) < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void TopFiveList::dragMoveEvent(QDragMoveEvent* event) {
    const int dragged = indexOf(QString::fromUtf8(event->mimeData()->data(RankHandle::mimeType())));
    if (m_busy || dragged < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // A line in the gap the card would land in.
    const int target = dropIndex(event->position().toPoint().y(), dragged);
    // The line position is worked out against the list without the dragged card, matching
    // dropIndex's indexing.
    QList<UspCard*> others = m_cards;
    others.removeAt(dragged);
    int y = 0;
    if (others.isEmpty())
        y = 0;
    else if (target < others.size())
        y = others[target]->geometry().top() - (target == 0 ? 0 : kSpacing / 2) - 1;
    else
        y = others.last()->geometry().bottom() + kSpacing / 2;
    // Clamped so the 3 px line never starts above the widget's top edge.
    m_indicator->setGeometry(0, std::max(0, y - 1), width(), 3);
    m_indicator->show();
    // Raised so the line is drawn over the cards rather than behind them.
    m_indicator->raise();
}

void TopFiveList::dragLeaveEvent(QDragLeaveEvent* event) {
    m_indicator->hide();
    QWidget::dragLeaveEvent(event);
}

void TopFiveList::dropEvent(QDropEvent* event) {
    // The line is hidden first, whether or not the drop is accepted.
    m_indicator->hide();
    const int dragged = indexOf(QString::fromUtf8(event->mimeData()->data(RankHandle::mimeType())));
    if (m_busy || dragged < 0) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    move(dragged, dropIndex(event->position().toPoint().y(), dragged));
}
