#include "features/reports/ReportIcons.h"

#include "core/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ReportIcons {

QIcon questionAndAnswer() {
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(AppTheme::Colour::onPrimaryContainer, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The question: a bubble at the top left with its tail pointing down-left.
    QPainterPath asked;
    asked.addRoundedRect(QRectF(4, 6, 26, 18), 6, 6);
    p.drawPath(asked);
    p.drawLine(QPointF(10, 24), QPointF(7, 31));
    p.drawLine(QPointF(7, 31), QPointF(16, 24));
    // The answer: a bubble below to the right, its tail pointing down-right, over the first.
    p.setBrush(Qt::white);
    QPainterPath answered;
    answered.addRoundedRect(QRectF(18, 20, 26, 18), 6, 6);
    p.drawPath(answered);
    p.drawLine(QPointF(38, 38), QPointF(41, 45));
    p.drawLine(QPointF(41, 45), QPointF(32, 38));
    return QIcon(pixmap);
}

} // namespace ReportIcons
