#pragma once

#include <QWidget>

class BrandLogo;
class QProgressBar;
class QPropertyAnimation;
class QGraphicsOpacityEffect;

// The white page with the logo shown while the app starts. It never navigates: the router
// replaces it when the opening hold ends and the session is known.
class SplashPage final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWideLogo = 420;
    static constexpr int kNarrowLogo = 280;
    static constexpr int kWideFrom = 600;
    static constexpr int kFadeMs = 600;

    explicit SplashPage(QWidget* parent = nullptr);
    ~SplashPage() override;

    int logoWidth() const;
    // How far the progress bar's centre sits below the page's centre line.
    static double barOffset(int logoWidth) { return logoWidth * 0.176 + 72; }
    double barOpacity() const;
    QProgressBar* bar() const { return m_bar; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void layoutChildren();

    BrandLogo* m_logo;
    QProgressBar* m_bar;
    QGraphicsOpacityEffect* m_fade;
    QPropertyAnimation* m_animation = nullptr;
    bool m_started = false;
};
