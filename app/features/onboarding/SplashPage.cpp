#include "features/onboarding/SplashPage.h"

#include "core/theme/AppTheme.h"
#include "core/theme/BrandLogo.h"

#include <QGraphicsOpacityEffect>
#include <QProgressBar>
#include <QPropertyAnimation>

SplashPage::SplashPage(QWidget* parent)
    : QWidget(parent), m_logo(new BrandLogo(kWideLogo, BrandLogo::Asset::Full, this)),
      m_bar(new QProgressBar(this)), m_fade(new QGraphicsOpacityEffect(m_bar)) {
    setObjectName(QStringLiteral("splashPage"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    m_bar->setObjectName(QStringLiteral("splashProgress"));
    m_bar->setAccessibleName(QStringLiteral("Loading"));
    m_bar->setRange(0, 0); // busy
    m_bar->setTextVisible(false);
    m_bar->setFixedSize(120, 3);
    m_bar->setStyleSheet(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; }"
                                        "QProgressBar::chunk { background: %2; border-radius: 2px; }")
                             .arg(AppTheme::Colour::splashTrack.name(), AppTheme::Colour::accent.name()));
    m_fade->setOpacity(AppTheme::reducedMotion() ? 1.0 : 0.0);
    m_bar->setGraphicsEffect(m_fade);
}

SplashPage::~SplashPage() {
    if (m_animation)
        m_animation->stop();
}

int SplashPage::logoWidth() const {
    return m_logo->logoWidth();
}

double SplashPage::barOpacity() const {
    return m_fade->opacity();
}

void SplashPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    if (AppTheme::reducedMotion()) {
        m_fade->setOpacity(1.0);
        return;
    }
    m_animation = new QPropertyAnimation(m_fade, "opacity", this);
    m_animation->setDuration(kFadeMs);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    m_animation->start();
}

void SplashPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutChildren();
}

void SplashPage::layoutChildren() {
    const int logo = width() >= kWideFrom ? kWideLogo : kNarrowLogo;
    m_logo->setLogoWidth(logo);
    const QPointF centre(width() / 2.0, height() / 2.0);
    m_logo->move(qRound(centre.x() - m_logo->width() / 2.0), qRound(centre.y() - m_logo->height() / 2.0));
    const double barCentreY = centre.y() + barOffset(logo);
    m_bar->move(qRound(centre.x() - m_bar->width() / 2.0), qRound(barCentreY - m_bar->height() / 2.0));
}
