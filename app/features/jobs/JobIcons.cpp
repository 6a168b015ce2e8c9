#include "features/jobs/JobIcons.h"

#include "core/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace JobIcons {
namespace {
constexpr int kSize = 48;

QIcon drawn(const QColor& colour, const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return QIcon(pixmap);
}
} // namespace

QIcon plus() {
    return drawn(AppTheme::Colour::onPrimary, [](QPainter& p) {
        p.drawLine(QPointF(24, 10), QPointF(24, 38));
        p.drawLine(QPointF(10, 24), QPointF(38, 24));
    });
}

QIcon trash() {
    return drawn(AppTheme::Colour::onPrimaryContainer, [](QPainter& p) {
        p.drawLine(QPointF(9, 13), QPointF(39, 13));
        QPainterPath lid;
        lid.moveTo(19, 13);
        lid.lineTo(19, 8);
        lid.lineTo(29, 8);
        lid.lineTo(29, 13);
        p.drawPath(lid);
        QPainterPath bin;
        bin.moveTo(13, 13);
        bin.lineTo(15, 40);
        bin.lineTo(33, 40);
        bin.lineTo(35, 13);
        p.drawPath(bin);
        p.drawLine(QPointF(21, 19), QPointF(21, 34));
        p.drawLine(QPointF(27, 19), QPointF(27, 34));
    });
}

} // namespace JobIcons
