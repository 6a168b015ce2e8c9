#pragma once

#include <QImage>
#include <QLabel>

// The brand logo at a given width (height follows the image), announced to screen readers as one
// image with the app's description.
class BrandLogo final : public QLabel {
    Q_OBJECT
  public:
    enum class Asset { Full, Header };
    static constexpr const char* kAccessibleLabel = "Panelwise, UK doctors' interview practice app";

    explicit BrandLogo(int width, Asset asset = Asset::Full, QWidget* parent = nullptr);
    void setLogoWidth(int width);
    int logoWidth() const { return m_width; }
    static QString resourcePath(Asset asset);
    // The asset at full size. Read as the PNG it is: a reader left to guess the format would load
    // every image plug-in installed (and their libraries) to ask each whether it knows the file.
    static QImage decode(Asset asset);

  private:
    Asset m_asset;
    int m_width = 0;
};
