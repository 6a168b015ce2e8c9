#include "core/theme/BrandLogo.h"

#include <QPixmap>
#include <QPixmapCache>

BrandLogo::BrandLogo(int width, Asset asset, QWidget* parent) : QLabel(parent), m_asset(asset) {
    setObjectName(QStringLiteral("brandLogo"));
    setAlignment(Qt::AlignCenter);
    setAccessibleName(QString::fromUtf8(kAccessibleLabel));
    setAccessibleDescription(QString());
    setLogoWidth(width);
}

QString BrandLogo::resourcePath(Asset asset) {
    return asset == Asset::Full ? QStringLiteral(":/assets/brand/logo_full.png")
                                : QStringLiteral(":/assets/brand/logo_header.png");
}

void BrandLogo::setLogoWidth(int width) {
    if (width == m_width)
        return;
    m_width = width;
    const QString path = resourcePath(m_asset);
    QPixmap source;
    // The start-up decodes the full logo into the cache so the splash never shows a blank frame.
    if (!QPixmapCache::find(path, &source)) {
        source.load(path);
        QPixmapCache::insert(path, source);
    }
    if (source.isNull()) {
        setFixedSize(width, width / 3);
        return;
    }
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled = source.scaledToWidth(qRound(width * ratio), Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
    setFixedSize(width, qRound(scaled.height() / ratio));
}
