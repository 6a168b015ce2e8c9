/*
 * Draws a full circle in outlineVariant with a primary three-quarter arc over it, rotated by
 * m_angle. While the widget is shown, a looping animation steps the angle from 0 to 360 once a
 * second, unless reduced motion is on. Hiding stops it, and the arc stays wherever the angle last
 * was.
 */
#include "core/theme/Spinner.h"

#include "core/theme/AppTheme.h"

#include <QPainter>
#include <QVariantAnimation>

Spinner::Spinner(int diameter, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("spinner"));
    setAccessibleName(tr("Loading"));
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A visual effect only, so it runs on the animation framework rather than the app's clock.
    m_animation->setStartValue(0);
    m_animation->setEndValue(360);
    m_animation->setDuration(1000);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_angle = value.toInt();
        update();
    });
}

QSize Spinner::sizeHint() const {
    return {m_diameter, m_diameter};
}

void Spinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!AppTheme::reducedMotion())
        m_animation->start();
}

void Spinner::hideEvent(QHideEvent* event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke is a tenth of the diameter but never under 2: 2.4 at the default 24, and 2 at 16.
    // The box is inset by the stroke so the pen stays inside the widget.
    const qreal stroke = qMax<qreal>(2.0, m_diameter / 10.0);
    const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
    painter.setPen(QPen(AppTheme::Colour::outlineVariant, stroke));
    painter.drawEllipse(box);
    painter.setPen(QPen(AppTheme::Colour::primary, stroke, Qt::SolidLine, Qt::RoundCap));
    // At angle 0 the arc runs clockwise from twelve o'clock to nine o'clock, and a growing angle
    // turns its start clockwise.
    painter.drawArc(box, (90 - m_angle) * 16, -270 * 16);
}
