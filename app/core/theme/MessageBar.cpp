/*
 * Keeps at most one message bar per top-level window; show creates one only when of finds none
 * among the window's direct children. show sets the text, places the bar, restarts its single-shot
 * timer and raises an accessibility alert. The timer hides the bar. An event filter on the window
 * re-places the bar on resize while it is visible.
 */
#include "core/theme/MessageBar.h"

#include "core/errors/AppFailure.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

MessageBar::MessageBar(QWidget* window)
    : QWidget(window), m_label(new QLabel(this)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("messageBar"));
    setAttribute(Qt::WA_StyledBackground);
    // Styled here, not by the app's root: the bar sits on the host's window, outside that root.
    setStyleSheet(QStringLiteral("QWidget#messageBar { background: #041A4E; border-radius: 8px; }"
                                 "QLabel { color: #FFFFFF; font-size: 14px; background: transparent; }"
                                 "QPushButton { color: #12B4E7; background: transparent; border: none; }"));
    setAccessibleName(tr("Message"));
    m_label->setObjectName(QStringLiteral("messageBarText"));
    m_label->setWordWrap(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->addWidget(m_label, 1);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

MessageBar* MessageBar::of(QWidget* context) {
    if (!context)
        return nullptr;
    return context->window()->findChild<MessageBar*>(QStringLiteral("messageBar"),
                                                     Qt::FindDirectChildrenOnly);
}

MessageBar* MessageBar::show(QWidget* context, const QString& text) {
    if (!context)
        return nullptr;
    MessageBar* bar = of(context);
    if (!bar)
        bar = new MessageBar(context->window());
    bar->hide();
    bar->m_label->setText(text);
    bar->m_label->setAccessibleName(text);
    bar->place();
    // Calls the widget's own show, since this class's static show hides that name.
    bar->QWidget::show();
    bar->raise();
    // Restarting the timer gives each new message the full kDisplayMs from now.
    bar->m_timer->start(kDisplayMs);
    QAccessibleEvent announce(bar->m_label, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    return bar;
}

QString MessageBar::text() const {
    // Empty once the timer has hidden the bar, even though the label still holds the text.
    return isVisible() ? m_label->text() : QString();
}

void MessageBar::place() {
    QWidget* window = parentWidget();
    // For example, a 1000 px window gives a 640 px bar at x 180, and a 400 px window gives a 368
    // px bar at x 16. The bar's bottom sits 16 px above the window's bottom edge.
    const int width = qMin(window->width() - 32, 640);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
}

bool MessageBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    return QWidget::eventFilter(watched, event);
}

void showError(QWidget* context, const QString& text) {
    MessageBar::show(context, text);
}

void showError(QWidget* context, std::exception_ptr error) {
    MessageBar::show(context, AppFailure::from(error).message());
}
