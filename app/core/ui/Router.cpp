#include "core/ui/Router.h"

#include "core/router/OpeningHold.h"
#include "core/router/Redirect.h"
#include "core/router/Routes.h"
#include "core/router/SessionGate.h"
#include "core/ui/NotFoundPage.h"

#include <QStackedWidget>

namespace {
// Redirects cannot chain for ever; the rule set settles in two steps at most.
constexpr int kMaxRedirects = 8;
} // namespace

Router::Router(SessionGate& gate, OpeningHold& hold, QObject* parent)
    : QObject(parent), m_gate(gate), m_hold(hold), m_view(new QStackedWidget) {
    m_view->setObjectName(QStringLiteral("routerView"));
    connect(&gate, &SessionGate::changed, this, &Router::reevaluate);
    connect(&hold, &OpeningHold::changed, this, &Router::reevaluate);
}

Router::~Router() {
    if (m_view && !m_view->parent())
        delete m_view;
}

void Router::setScreen(const QString& pattern, ScreenFactory factory) {
    m_screens.insert(pattern, std::move(factory));
}

GateState Router::effectiveState() const {
    return m_hold.holding() ? GateState::loading : m_gate.state();
}

Location Router::resolve(const Location& location) const {
    Location target = location;
    for (int i = 0; i < kMaxRedirects; ++i) {
        std::optional<Location> next = redirectFor(effectiveState(), target);
        if (!next) {
            const auto match = matchRoute(target.path);
            if (match && match->pattern == Routes::interviewPattern)
                next = interviewRedirect(match->params.value(QStringLiteral("kind")), target);
        }
        if (!next || *next == target)
            return target;
        target = *next;
    }
    return target;
}

QWidget* Router::build(const Location& location) {
    m_buildDepth = m_stack.size() + 1;
    struct Reset {
        std::size_t& depth;
        ~Reset() { depth = 0; }
    } reset{m_buildDepth};
    const auto match = matchRoute(location.path);
    QWidget* page = nullptr;
    if (match) {
        auto it = m_screens.constFind(match->pattern);
        if (it != m_screens.constEnd())
            page = (*it)(*match, location);
    }
    if (!page)
        page = new NotFoundPage(*this, location);
    return page;
}

void Router::dropTop() {
    Entry top = m_stack.back();
    m_stack.pop_back();
    // Later: the page may be running the very slot that navigates.
    if (top.page) {
        m_view->removeWidget(top.page);
        top.page->deleteLater();
    }
}

void Router::clearStack() {
    while (!m_stack.empty())
        dropTop();
}

void Router::showTop() {
    if (m_stack.empty())
        return;
    m_view->setCurrentWidget(m_stack.back().page);
    Q_EMIT locationChanged(m_stack.back().location.toString());
}

void Router::go(const QString& location) {
    const Location target = resolve(Location::parse(location));
    clearStack();
    QWidget* page = build(target);
    m_view->addWidget(page);
    m_stack.push_back({target, page});
    showTop();
}

void Router::push(const QString& location) {
    const Location wanted = Location::parse(location);
    const Location target = resolve(wanted);
    // A redirected push lands on a page of the session flow; it replaces the stack.
    if (!(target == wanted) || m_stack.empty()) {
        go(target.toString());
        return;
    }
    QWidget* page = build(target);
    m_view->addWidget(page);
    m_stack.push_back({target, page});
    showTop();
}

void Router::replace(const QString& location) {
    if (m_stack.size() <= 1) {
        go(location);
        return;
    }
    dropTop();
    push(location);
}

void Router::pop() {
    if (!canPop())
        return;
    dropTop();
    // The page beneath may no longer be allowed (for example after a sign-out).
    const Location below = m_stack.back().location;
    if (!(resolve(below) == below)) {
        go(below.toString());
        return;
    }
    showTop();
}

Location Router::current() const {
    return m_stack.empty() ? Location{} : m_stack.back().location;
}

QWidget* Router::currentPage() const {
    return m_stack.empty() ? nullptr : m_stack.back().page.data();
}

void Router::reevaluate() {
    if (m_stack.empty())
        return;
    const Location here = current();
    const Location target = resolve(here);
    if (!(target == here))
        go(target.toString());
}
