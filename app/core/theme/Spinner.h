#pragma once

#include <QWidget>

class QVariantAnimation;

// A small circular progress indicator in the primary colour on the track colour. Still (a
// three-quarter arc) when the platform asks for reduced motion.
class Spinner final : public QWidget {
    Q_OBJECT
  public:
    explicit Spinner(int diameter = 24, QWidget* parent = nullptr);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int m_diameter;
    int m_angle = 0;
    QVariantAnimation* m_animation;
};
