/*
 * Implements a focusable, clickable card frame: an icon or badge slot, a title and subtitle
 * column, and a chevron. The first Card built installs a Qt accessibility factory that reports
 * every Card as a pressable button. mousePressEvent and mouseReleaseEvent share m_pressed, so
 * clicked fires only when a left press is released inside the card. Return, Enter and Space fire
 * it at once.
 */
#include "core/theme/Card.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// Screen readers announce a card as a button and can press it.
class CardAccessible final : public QAccessibleWidget {
  public:
    explicit CardAccessible(Card* card) : QAccessibleWidget(card, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    // A screen reader's press emits the same clicked signal as the mouse and keyboard, so one
    // connection serves all three.
    void doAction(const QString& action) override {
        if (action == pressAction())
            Q_EMIT static_cast<Card*>(widget())->clicked();
    }
};

QAccessibleInterface* cardAccessible(const QString& className, QObject* object) {
    // Qt asks each installed factory by class name. Anything other than a Card widget gets null,
    // leaving other factories or the default interface to handle it.
    if (className == QLatin1String("Card") && object && object->isWidgetType())
        return new CardAccessible(static_cast<Card*>(object));
    return nullptr;
}
} // namespace

Card::Card(const QString& title, const QString& subtitle, QWidget* parent)
    : QFrame(parent), m_icon(new QLabel(this)), m_title(new QLabel(title, this)),
      m_subtitle(new QLabel(subtitle, this)) {
    // The function-local static installs the factory only when the first Card is constructed, not
    // once per card.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(cardAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);

    m_icon->setFixedSize(28, 28);
    m_icon->hide();
    m_title->setObjectName(QStringLiteral("cardTitle"));
    m_title->setProperty("role", QStringLiteral("title"));
    m_title->setWordWrap(true);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setProperty("role", QStringLiteral("small"));
    m_subtitle->setWordWrap(true);
    // The labels are parts of the card, not separate stops for a screen reader.
    for (QLabel* label : {m_icon, m_title, m_subtitle})
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The chevron lets mouse events through as the labels do, so a press on any child reaches the
    // card's own press and release handlers.
    auto* chevron = new QLabel(QStringLiteral("\u203A"), this);
    chevron->setObjectName(QStringLiteral("cardChevron"));
    chevron->setStyleSheet(QStringLiteral("font-size: 24px; color: #4A5672;"));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(chevron, 0, Qt::AlignVCenter);
}

void Card::setIcon(const QIcon& icon) {
    // The icon is rendered at the 28 px slot size. A null icon hides the slot, so the text column
    // takes its space.
    m_icon->setPixmap(icon.pixmap(28, 28));
    m_icon->setVisible(!icon.isNull());
}

void Card::setBadge(const QString& text, bool emphasised) {
    m_icon->setPixmap(QPixmap());
    m_icon->setText(text);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(32, 32);
    m_icon->setProperty("role", QStringLiteral("badge"));
    m_icon->setProperty("core", emphasised);
    // Re-polishing makes the style sheet re-read the changed role and core properties. Without it
    // the badge would keep the label's earlier look.
    m_icon->style()->unpolish(m_icon);
    m_icon->style()->polish(m_icon);
    m_icon->show();
}

QString Card::title() const {
    return m_title->text();
}
QString Card::subtitle() const {
    return m_subtitle->text();
}

void Card::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

void Card::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    // m_pressed is cleared first, so a right-button release, or a release outside the card, ends
    // the press without a click. For example, pressing inside and releasing at a point outside
    // rect() emits nothing.
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

void Card::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT clicked();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
