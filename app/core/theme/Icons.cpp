/*
 * Draws each icon as strokes on a new transparent 48×48 pixmap through drawn, which sets an
 * antialiased 3.5 px pen with round caps and joins and no fill. Each public function only supplies
 * its shape in that 48-unit grid, and plus and sparkle also pass a colour in place of
 * onPrimaryContainer. figure and star are shared shapes used by person, group and sparkle.
 */
#include "core/theme/Icons.h"

#include "core/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace Icons {
namespace {
constexpr int kSize = 48;

QIcon drawn(const std::function<void(QPainter&)>& draw,
            const QColor& colour = AppTheme::Colour::onPrimaryContainer) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // With no brush, closed shapes such as the circles and the flag cloth stay outlined rather
    // than filled.
    painter.setBrush(Qt::NoBrush);
    draw(painter);
    return QIcon(pixmap);
}

// A head and shoulders centred on `x`, `scale` of the full size.
void figure(QPainter& p, qreal x, qreal scale) {
    const qreal head = 9 * scale;
    // The (1 - scale) * 20 term moves smaller figures down. At scale 0.6 the head has radius 5.4
    // at y 18.2 and the shoulders rise from y 34.4; at full size the head has radius 9 at y 17.
    p.drawEllipse(QPointF(x, 17 * scale + (1 - scale) * 20), head, head);
    QPainterPath shoulders;
    const qreal top = 32 * scale + (1 - scale) * 20;
    shoulders.moveTo(x - 15 * scale, top + 12 * scale);
    shoulders.cubicTo(x - 15 * scale, top - 2 * scale, x + 15 * scale, top - 2 * scale, x + 15 * scale,
                      top + 12 * scale);
    p.drawPath(shoulders);
}

// A star of four curved points around `centre`, `radius` from it to each tip.
QPainterPath star(QPointF centre, qreal radius) {
    // The waist sets how close to the centre the curves pass between tips. At radius 15 it is 3.3,
    // which gives thin points.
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

QIcon account() {
    return drawn([](QPainter& p) {
        p.drawEllipse(QPointF(24, 24), 20, 20);
        p.drawEllipse(QPointF(24, 19), 7, 7);
        QPainterPath body;
        body.moveTo(12, 38);
        body.cubicTo(14, 28, 34, 28, 36, 38);
        p.drawPath(body);
    });
}

QIcon flag() {
    return drawn([](QPainter& p) {
        p.drawLine(QPointF(13, 6), QPointF(13, 43));
        QPainterPath cloth;
        cloth.moveTo(13, 8);
        cloth.cubicTo(21, 3, 27, 13, 37, 8);
        cloth.lineTo(37, 26);
        cloth.cubicTo(27, 31, 21, 21, 13, 26);
        p.drawPath(cloth);
    });
}

QIcon person() {
    return drawn([](QPainter& p) { figure(p, 24, 1.0); });
}

QIcon group() {
    return drawn([](QPainter& p) {
        // The two smaller side figures are drawn first and the larger centre one over them.
        // Because nothing is filled, the outlines overlap rather than hide one another.
        figure(p, 11, 0.6);
        figure(p, 37, 0.6);
        figure(p, 24, 0.8);
    });
}

QIcon refresh() {
    return drawn([](QPainter& p) {
        // Angles are in sixteenths of a degree. The arc starts at 60° and sweeps 300°
        // anticlockwise to 0°, leaving a gap at the upper right. The arrowhead sits at the 60°
        // end, near (31.5, 11) on the radius-15 circle.
        p.drawArc(QRectF(9, 9, 30, 30), 60 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(31.5, 6);
        head.lineTo(32, 12.5);
        head.lineTo(25.5, 13);
        p.drawPath(head);
    });
}

QIcon home() {
    return drawn([](QPainter& p) {
        QPainterPath house;
        // Each moveTo starts a separate stroke: the roof, then the walls and floor, then the door.
        house.moveTo(8, 23);
        house.lineTo(24, 9);
        house.lineTo(40, 23);
        house.moveTo(13, 19);
        house.lineTo(13, 39);
        house.lineTo(35, 39);
        house.lineTo(35, 19);
        house.moveTo(21, 39);
        house.lineTo(21, 29);
        house.lineTo(27, 29);
        house.lineTo(27, 39);
        p.drawPath(house);
    });
}

QIcon back() {
    return drawn([](QPainter& p) {
        QPainterPath arrow;
        arrow.moveTo(38, 24);
        arrow.lineTo(10, 24);
        arrow.moveTo(21, 12);
        arrow.lineTo(9, 24);
        arrow.lineTo(21, 36);
        p.drawPath(arrow);
    });
}

QIcon close() {
    return drawn([](QPainter& p) {
        p.drawLine(QPointF(12, 12), QPointF(36, 36));
        p.drawLine(QPointF(36, 12), QPointF(12, 36));
    });
}

QIcon plus() {
    // On a filled button, so drawn in its text colour.
    return drawn(
        [](QPainter& p) {
            p.drawLine(QPointF(24, 10), QPointF(24, 38));
            p.drawLine(QPointF(10, 24), QPointF(38, 24));
        },
        AppTheme::Colour::onPrimary);
}

QIcon trash() {
    return drawn([](QPainter& p) {
        p.drawLine(QPointF(9, 13), QPointF(39, 13));
        QPainterPath lid;
        lid.moveTo(19, 13);
        lid.lineTo(19, 8);
        lid.lineTo(29, 8);
        lid.lineTo(29, 13);
        p.drawPath(lid);
        QPainterPath bin;
        // The bin narrows from 22 units wide at the rim to 18 at the base, and the two inner lines
        // are its slats.
        bin.moveTo(13, 13);
        bin.lineTo(15, 40);
        bin.lineTo(33, 40);
        bin.lineTo(35, 13);
        p.drawPath(bin);
        p.drawLine(QPointF(21, 19), QPointF(21, 34));
        p.drawLine(QPointF(27, 19), QPointF(27, 34));
    });
}

QIcon sparkle() {
    return drawn(
        [](QPainter& p) {
            p.drawPath(star(QPointF(20, 27), 15));
            p.drawPath(star(QPointF(37, 11), 6));
        },
        AppTheme::Colour::primary);
}

} // namespace Icons
