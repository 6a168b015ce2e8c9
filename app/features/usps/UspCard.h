#pragma once

#include "domain/usp/Usp.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <functional>

class QToolButton;

// One entry of a USP card's menu: its object name (for tests), its label and what it does.
struct UspAction {
    QString objectName;
    QString label;
    std::function<void()> run;
};

// One USP: the statement, its area and where it came from, the evidence from the CV when that
// says more than the statement, then an optional trailing control and the menu (when it has
// entries). A top-five card leads with its rank handle.
class UspCard final : public QFrame {
    Q_OBJECT
  public:
    UspCard(const Usp& usp, QWidget* handle, QWidget* trailing, const QList<UspAction>& menu,
            QWidget* parent = nullptr);

    const QString& uspId() const { return m_id; }
    QWidget* handle() const { return m_handle; }
    // Null when the card has no menu.
    QToolButton* menuButton() const { return m_menu; }

    // "Clinical expertise · from your CV" or "… · your own words".
    static QString originLine(const Usp& usp);

  private:
    QString m_id;
    QWidget* m_handle;
    QToolButton* m_menu = nullptr;
};
