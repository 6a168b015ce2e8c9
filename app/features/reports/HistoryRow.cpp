/*
 * Builds one clickable, focusable row for a finished session: an icon chosen by the session's
 * mode, a title clamped to two lines, a subtitle, and either the overall percentage or a chevron.
 * Mouse, keyboard and accessibility paths all end in the activated signal. A custom accessible
 * interface, installed through a factory when the first row is constructed, exposes the row as a
 * button whose press action emits that signal.
 */
#include "features/reports/HistoryRow.h"

#include "core/theme/Icons.h"
#include "domain/practice/PracticeRecords.h"
#include "features/reports/ClampedLabel.h"
#include "features/reports/ReportFormat.h"
#include "features/reports/ReportIcons.h"

#include <QAccessibleWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// Presents a HistoryRow to assistive technology as a button with a single press action, which
// emits the same activated signal as a click.
class HistoryRowAccessible final : public QAccessibleWidget {
  public:
    explicit HistoryRowAccessible(HistoryRow* row) : QAccessibleWidget(row, QAccessible::Button) {}
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& action) override {
        if (action == pressAction())
            Q_EMIT static_cast<HistoryRow*>(widget())->activated();
    }
};

// Factory registered with Qt's accessibility system. It answers only for widgets whose class name
// is HistoryRow and returns nullptr otherwise, so Qt goes on to other factories or its default
// interface.
QAccessibleInterface* rowAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String("HistoryRow") && object && object->isWidgetType())
        return new HistoryRowAccessible(static_cast<HistoryRow*>(object));
    return nullptr;
}
} // namespace

HistoryRow::HistoryRow(const HistoryItem& item, QWidget* parent) : QFrame(parent) {
    // The function-local static runs the lambda once per process, so the factory is installed a
    // single time however many rows are built.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(rowAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("historyRow_") + item.sessionId);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("HistoryRow { background: transparent; border-radius: 8px; }"
                                 "HistoryRow:hover { background: #F3F8FD; }"
                                 "HistoryRow:focus { background: #EAF2FB; }"));

    const QString subtitleText = ReportFormat::historySubtitle(item);
    setAccessibleName(item.title());
    setAccessibleDescription(subtitleText);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("historyIcon"));
    // Any mode other than "individual" gets the group icon.
    const bool single = item.mode == QLatin1String("individual");
    icon->setPixmap((single ? ReportIcons::questionAndAnswer() : Icons::group()).pixmap(28, 28));
    icon->setProperty("kind", single ? QStringLiteral("question") : QStringLiteral("group"));
    icon->setFixedSize(28, 28);

    auto* title = new ClampedLabel(item.title(), 2, this);
    title->setObjectName(QStringLiteral("historyTitle"));
    title->setTextFormat(Qt::PlainText);
    title->setProperty("role", QStringLiteral("body-large"));
    auto* subtitle = new QLabel(subtitleText, this);
    subtitle->setObjectName(QStringLiteral("historySubtitle"));
    subtitle->setTextFormat(Qt::PlainText);
    subtitle->setProperty("role", QStringLiteral("small"));
    // An empty subtitle is hidden so it leaves no blank line under the title.
    subtitle->setVisible(!subtitleText.isEmpty());

    QLabel* trailing = nullptr;
    // The percentage replaces the chevron only when the session has an overall score.
    if (item.overall) {
        trailing = new QLabel(ReportFormat::percent(*item.overall), this);
        trailing->setObjectName(QStringLiteral("historyPercent"));
        trailing->setStyleSheet(QStringLiteral("color: #0366C6; font-size: 16px; font-weight: 700;"));
    } else {
        trailing = new QLabel(QStringLiteral("\u203A"), this);
        trailing->setObjectName(QStringLiteral("historyChevron"));
        trailing->setStyleSheet(QStringLiteral("font-size: 24px; color: #4A5672;"));
    }
    // The parts belong to the row: a click anywhere on it opens the report.
    for (QLabel* part : {icon, static_cast<QLabel*>(title), subtitle, trailing})
        part->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(14);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
}

void HistoryRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
    QFrame::mousePressEvent(event);
}

// Activation needs both a left press and a release on this row. m_pressed is cleared on every
// release, and the release must land inside rect(), so dragging off the row before letting go
// cancels it.
void HistoryRow::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = m_pressed;
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT activated();
}

// Return, Enter and Space activate the row and the event is consumed there; every other key goes
// on to QFrame.
void HistoryRow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        Q_EMIT activated();
        return;
    default:
        QFrame::keyPressEvent(event);
    }
}
