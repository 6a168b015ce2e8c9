#pragma once

#include "core/router/GateState.h"
#include "core/router/Location.h"
#include "core/router/RouteTable.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <functional>
#include <vector>

class QStackedWidget;
class QWidget;
class SessionGate;
class OpeningHold;

// Builds the page for a matched route.
using ScreenFactory = std::function<QWidget*(const RouteMatch& match, const Location& location)>;

// The app's one router: a stack of pages over URL-like locations. Every navigation passes the
// session redirect first; a change of the gate or the opening hold re-evaluates the page shown.
class Router final : public QObject {
    Q_OBJECT
  public:
    Router(SessionGate& gate, OpeningHold& hold, QObject* parent = nullptr);
    ~Router() override;

    // Screens for route patterns; a route without one shows the not-found page.
    void setScreen(const QString& pattern, ScreenFactory factory);

    // The widget that shows the top page. Owned by the caller once taken (parent it).
    QStackedWidget* view() const { return m_view.data(); }

    void go(const QString& location);
    void push(const QString& location);
    void replace(const QString& location);
    void pop();
    // While a page is being built this answers for that page, so its app bar can choose between
    // back and home.
    bool canPop() const { return (m_buildDepth ? m_buildDepth : m_stack.size()) > 1; }

    Location current() const;
    QWidget* currentPage() const;
    GateState effectiveState() const;
    // Where `location` ends up after both redirect layers.
    Location resolve(const Location& location) const;

  Q_SIGNALS:
    void locationChanged(const QString& location);

  private:
    struct Entry {
        Location location;
        QPointer<QWidget> page;
    };
    void reevaluate();
    QWidget* build(const Location& location);
    void showTop();
    void dropTop();
    void clearStack();

    SessionGate& m_gate;
    OpeningHold& m_hold;
    QPointer<QStackedWidget> m_view;
    QHash<QString, ScreenFactory> m_screens;
    std::vector<Entry> m_stack;
    std::size_t m_buildDepth = 0; // depth of the page being built, 0 when none
};
