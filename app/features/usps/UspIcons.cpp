#include "features/usps/UspIcons.h"

#include "core/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace UspIcons {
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

// A star of four curved points around `centre`, `radius` from it to each tip.
QPainterPath star(QPointF centre, qreal radius) {
    const qreal waist = radius * 0.22;
    QPainterPath path;
    path.moveTo(centre.x(), centre.y() - radius);
    path.quadTo(centre.x() + waist, centre.y() - waist, centre.x() + radius, centre.y());
    path.quadTo(centre.x() + waist, centre.y() + waist, centre.x(), centre.y() + radius);
    path.quadTo(centre.x() - waist, centre.y() + waist, centre.x() - radius, centre.y());
    path.quadTo(centre.x() - waist, centre.y() - waist, centre.x(), centre.y() - radius);
    return path;
}
} // namespace

QIcon plus() {
    // On the filled button, so drawn in its text colour.
    return drawn(AppTheme::Colour::onPrimary, [](QPainter& p) {
        p.drawLine(QPointF(24, 10), QPointF(24, 38));
        p.drawLine(QPointF(10, 24), QPointF(38, 24));
    });
}

QIcon sparkle() {
    return drawn(AppTheme::Colour::primary, [](QPainter& p) {
        p.drawPath(star(QPointF(20, 27), 15));
        p.drawPath(star(QPointF(37, 11), 6));
    });
}

} // namespace UspIcons
