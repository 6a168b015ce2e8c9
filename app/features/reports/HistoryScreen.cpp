/*
 * Shows the interview history from the container's interviewHistoryProvider watch and redraws it
 * whenever the watch reports a change. A refresh, from the tool button or the standard Refresh
 * key, only invalidates the provider. The watch's changed signal then drives showHistory, which
 * lays out a spinner, an error message, an empty-state text or one row per item. Each row pushes
 * the report route for its own session.
 */
#include "features/reports/HistoryScreen.h"

#include "core/errors/AppFailure.h"
#include "core/router/Routes.h"
#include "core/theme/Icons.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/providers/PracticeProviders.h"
#include "features/reports/HistoryRow.h"

#include <QBoxLayout>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kHistoryWidth = 760;
}

HistoryScreen::HistoryScreen(Router& router, Container& container, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container) {
    setObjectName(QStringLiteral("historyScreen"));
    auto* holder = new QWidget;
    // The list starts under the app bar, however short it is.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    QLabel* title =
        FormPage::build(this, {holder}, QStringLiteral("Your interviews"), &router, kHistoryWidth);

    // A desktop has no pull-down gesture: the refresh is a button and the usual key.
    m_refresh = new QToolButton;
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    m_refresh->setIcon(Icons::refresh());
    m_refresh->setIconSize(QSize(24, 24));
    m_refresh->setToolTip(QStringLiteral("Refresh (F5)"));
    m_refresh->setAccessibleName(QStringLiteral("Refresh"));
    connect(m_refresh, &QToolButton::clicked, this, &HistoryScreen::refresh);
    FormPage::actionRow(title)->addWidget(m_refresh);
    // WidgetWithChildrenShortcut makes the key work only while focus is in this screen or one of
    // its children.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &HistoryScreen::refresh);

    m_history = m_container.watch(interviewHistoryProvider);
    connect(m_history.notifier(), &AsyncEntryBase::changed, this, &HistoryScreen::showHistory);
    // Drawn once straight away, because the watch can already hold data or be loading before any
    // change is signalled.
    showHistory();
}

// Only invalidates the provider; the new data and the redraw arrive later through the watch's
// changed signal.
void HistoryScreen::refresh() {
    m_container.invalidate(interviewHistoryProvider);
}

void HistoryScreen::showHistory() {
    // A refresh keeps the list on screen until the new one arrives.
    m_refresh->setEnabled(!m_history.isLoading());
    // Every redraw starts from an empty layout, so rows, dividers and the trailing stretch never
    // pile up across changes.
    Widgets::clearLayout(m_body);
    // The spinner appears only on a first load with no data. During a refresh with data already
    // present, the code falls through and redraws the old list.
    if (m_history.isLoading() && !m_history.data()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("historySpinner"));
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // An error takes precedence over any stale data and replaces the list with the failure's
    // message.
    if (const std::exception_ptr error = m_history.error()) {
        auto* message = Widgets::label(AppFailure::from(error).message(), QStringLiteral("body"),
                                       QStringLiteral("historyError"));
        message->setAlignment(Qt::AlignCenter);
        message->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_body->addWidget(message);
        return;
    }
    const QList<HistoryItem> items = m_history.data().value_or(QList<HistoryItem>());
    if (items.isEmpty()) {
        auto* empty = Widgets::label(
            QStringLiteral("Finished interviews and practice questions appear here, with their reports."),
            QStringLiteral("body"), QStringLiteral("historyEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_body->addWidget(empty);
        return;
    }
    buildRows(items);
    // The stretch after the rows keeps them packed at the top of the expanding holder.
    m_body->addStretch(1);
}

void HistoryScreen::buildRows(const QList<HistoryItem>& items) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Dividers go only between rows, so three items give row, divider, row, divider, row.
        if (i > 0) {
            auto* divider = new QFrame;
            divider->setObjectName(QStringLiteral("historyDivider"));
            divider->setProperty("role", QStringLiteral("divider"));
            m_body->addWidget(divider);
        }
        auto* row = new HistoryRow(items[i]);
        // The session id is captured by value, so each row pushes its own report route after items
        // has gone out of scope.
        connect(row, &HistoryRow::activated, this,
                [this, id = items[i].sessionId] { m_router.push(Routes::report(id)); });
        m_body->addWidget(row);
    }
}
