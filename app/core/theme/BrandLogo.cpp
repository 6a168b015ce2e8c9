#include "core/theme/BrandLogo.h"

#include <QImageReader>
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

QImage BrandLogo::decode(Asset asset) {
    QImageReader reader(resourcePath(asset), QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

void BrandLogo::setLogoWidth(int width) {
    if (width == m_width)
        return;
    m_width = width;
    const QString path = resourcePath(m_asset);
    const qreal ratio = devicePixelRatioF();
    const int pixels = qRound(width * ratio);
    // Logos are kept at the sizes shown, never at full size: the full image is several times
    // larger than any logo on screen and would be held for the rest of the run.
    const QString key = QStringLiteral("%1@%2").arg(path).arg(pixels);
    QPixmap scaled;
    if (!QPixmapCache::find(key, &scaled)) {
        QPixmap source;
        // The start-up decodes the full logo into the cache so the splash never shows a blank
        // frame; the first logo takes it from there.
        if (QPixmapCache::find(path, &source))
            QPixmapCache::remove(path);
        else
            source = QPixmap::fromImage(decode(m_asset));
        if (source.isNull()) {
            setFixedSize(width, width / 3);
            return;
        }
        scaled = source.scaledToWidth(pixels, Qt::SmoothTransformation);
        QPixmapCache::insert(key, scaled);
    }
    scaled.setDevicePixelRatio(ratio);
    setPixmap(scaled);
    setFixedSize(width, qRound(scaled.height() / ratio));
}
