#pragma once

#include <QDialog>

class QVBoxLayout;

// The frame both voice sheets share: a modal sheet along the bottom of the window that opened it,
// sized to its content and scrolling when that is taller than the window allows.
class VoiceSheet : public QDialog {
    Q_OBJECT
  public:
    VoiceSheet(const QString& objectName, const QString& title, QWidget* parent);

  protected:
    // Where a sheet puts its rows, top to bottom, under the title.
    QVBoxLayout* column() const { return m_column; }
    void showEvent(QShowEvent* event) override;

  private:
    QVBoxLayout* m_column;
};
