// Renders the brand SVG sources to the PNG assets the app ships:
//   scripts/render-brand   (compiles this file and runs it)
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString dir = QStringLiteral("app/resources/assets/brand/");
    for (const char* name : {"logo_full", "logo_header"}) {
        QSvgRenderer svg(dir + QLatin1String(name) + QStringLiteral(".svg"));
        if (!svg.isValid())
            return 1;
        QImage image(svg.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        if (!image.save(dir + QLatin1String(name) + QStringLiteral(".png")))
            return 1;
    }
    return 0;
}
