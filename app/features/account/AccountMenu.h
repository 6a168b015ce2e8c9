#pragma once

#include <QCoroTask>
#include <QToolButton>

class Container;
class QMenu;
class Router;

// The account button of the dashboard's app bar: privacy notice, contact support, sign out and
// account deletion. The menu pops up without a nested event loop.
class AccountMenu final : public QToolButton {
    Q_OBJECT
  public:
    AccountMenu(Router& router, Container& container, QWidget* parent = nullptr);

    QMenu* menu() const { return m_menu; }
    // The mail link that opens a new message to support.
    static QUrl supportMailLink(const QString& address);

  private:
    void openMenu();
    void openPrivacy();
    void writeToSupport();
    void signOut();
    void deleteAccount();

    Router& m_router;
    Container& m_container;
    QMenu* m_menu;
};
