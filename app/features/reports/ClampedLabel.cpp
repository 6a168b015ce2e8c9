#include "features/reports/ClampedLabel.h"

#include <QFontMetrics>
#include <QTextLayout>

ClampedLabel::ClampedLabel(const QString& text, int maxLines, QWidget* parent)
    : QLabel(text, parent), m_full(text), m_maxLines(maxLines) {
    setWordWrap(true);
    setAccessibleName(text);
    setToolTip(text);
}

void ClampedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    clamp();
}

void ClampedLabel::clamp() {
    const int width = contentsRect().width();
    if (width <= 0)
        return;
    // Lay the text out as the label would wrap it and keep whole lines up to the last one allowed;
    // that one takes the rest of the text, elided to the width.
    QTextLayout layout(m_full, font());
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == m_maxLines) {
            const QString rest = m_full.mid(line.textStart());
            lines << fontMetrics().elidedText(rest.simplified(), Qt::ElideRight, width);
            break;
        }
        lines << m_full.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    const QString shown = lines.join(QLatin1Char('\n'));
    if (shown != text())
        setText(shown);
}
