#pragma once

#include "domain/profile/CvDocument.h"

#include <QFrame>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;

// The current CV: its name, when it was uploaded and whether it was read, with the actions that
// fit (upload or replace, view, read again, delete). Every action is disabled while the screen is
// busy with another.
class CvCard final : public QFrame {
    Q_OBJECT
  public:
    explicit CvCard(QWidget* parent = nullptr);

    void setState(const std::optional<CvDocument>& document, bool busy);

  Q_SIGNALS:
    void uploadRequested();
    void viewRequested();
    void readAgainRequested();
    void deleteRequested();

  private:
    QLabel* m_title;
    QLabel* m_line;
    QPushButton* m_upload;
    QPushButton* m_view;
    QPushButton* m_readAgain;
    QPushButton* m_delete;
};
