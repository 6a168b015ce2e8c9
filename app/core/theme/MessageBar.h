#pragma once

#include <QString>
#include <QWidget>
#include <exception>

class QLabel;
class QTimer;

// The transient message bar at the bottom of the window. One at a time: a new message replaces
// the one showing.
class MessageBar final : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kDisplayMs = 4000;

    // Shows `text` at the bottom of `context`'s window.
    static MessageBar* show(QWidget* context, const QString& text);
    // The bar of `context`'s window, if one was ever shown there.
    static MessageBar* of(QWidget* context);
    QString text() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    explicit MessageBar(QWidget* window);
    void place();

    QLabel* m_label;
    QTimer* m_timer;
};

// Shows a failure's sentence (or a text) in the message bar of `context`'s page.
void showError(QWidget* context, const QString& text);
void showError(QWidget* context, std::exception_ptr error);
