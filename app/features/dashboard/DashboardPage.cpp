/*
 * Builds the candidate's home page: a centred, scrolling column of cards that push routes, the
 * full-interview cards, and a pathway section redrawn from a watched pathways entry. The
 * constructor lays out the fixed cards, then watches pathwaysProvider and connects the entry's
 * changed signal to showPathways, which rebuilds only the pathway rows from the entry's loading,
 * error or data state. refresh and F5 both invalidate that provider. startInterview waits for the
 * pathways through its own watch, offers them in a bottom sheet and pushes the interview route for
 * the chosen code. It uses m_choosing to keep one run at a time and a QPointer to stop once the
 * page is gone.
 */
#include "features/dashboard/DashboardPage.h"

#include "core/async/SignalWait.h"
#include "core/router/Routes.h"
#include "core/theme/BottomSheet.h"
#include "core/theme/BrandLogo.h"
#include "core/theme/Card.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/Router.h"
#include "data/providers/DashboardProviders.h"

#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Caps the card column's width; a wider window leaves the extra space on both sides of it.
constexpr int kColumnWidth = 720;
// Fixed height of the bar that buildAppBar makes.
constexpr int kBarHeight = 68;
// The logo's drawn height; buildAppBar derives the logo's width from it.
constexpr int kLogoHeight = 46;

using Widgets::label;

} // namespace

DashboardPage::DashboardPage(Router& router, Container& container, AccountAction accountAction,
                             QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container), m_accountAction(std::move(accountAction)) {
    setObjectName(QStringLiteral("dashboardPage"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dashboardScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* centring = new QHBoxLayout(body);
    centring->setContentsMargins(24, 20, 24, 32);
    auto* column = new QWidget(body);
    column->setMaximumWidth(kColumnWidth);
    auto* list = new QVBoxLayout(column);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(12);
    // Stretches of 1 on either side of a column weighted 100 keep the column centred once it
    // reaches kColumnWidth, while a narrower window gives the column nearly all the room.
    centring->addStretch(1);
    centring->addWidget(column, 100);
    centring->addStretch(1);
    scroll->setWidget(body);

    // Adds a card that pushes the given path when clicked; the slot holds its own copy of path, so
    // it does not depend on this constructor's arguments.
    auto pushCard = [&](const QString& name, const QString& title, const QString& subtitle,
                        const QString& path) {
        auto* card = new Card(title, subtitle, column);
        card->setObjectName(name);
        connect(card, &Card::clicked, this, [this, path] { m_router.push(path); });
        list->addWidget(card);
    };
    pushCard(QStringLiteral("profileCard"), QStringLiteral("Your CV and profile"),
             QStringLiteral("Upload your CV and confirm your experience for personalised questions"),
             Routes::profile);
    pushCard(QStringLiteral("uspsCard"), QStringLiteral("Your USPs"),
             QStringLiteral("Your strongest five points, backed by your CV"), Routes::usps);
    pushCard(QStringLiteral("jobsCard"), QStringLiteral("Target jobs"),
             QStringLiteral("Job description and person specification analysis"), Routes::jobs);

    list->addSpacing(8);
    list->addWidget(
        Widgets::heading(QStringLiteral("Full interviews"), QStringLiteral("fullInterviewsHeading"), column));
    // One card per full interview kind, named from its wireValue. Only the "mock" kind gets the
    // person icon and every other kind the group icon. Each slot holds a copy of its kind and
    // hands it to startInterview.
    for (const FullInterview& kind : FullInterview::all()) {
        auto* card = new Card(kind.title, kind.subtitle, column);
        card->setObjectName(kind.wireValue + QStringLiteral("InterviewCard"));
        card->setIcon(kind.wireValue == QLatin1String("mock") ? Icons::person() : Icons::group());
        connect(card, &Card::clicked, this, [this, kind] { startInterview(kind); });
        list->addWidget(card);
    }
    pushCard(QStringLiteral("historyCard"), QStringLiteral("Your interviews and reports"),
             QStringLiteral("Finished interviews and practice questions, with their feedback"),
             Routes::history);

    list->addSpacing(8);
    auto* headingRow = new QHBoxLayout;
    headingRow->addWidget(Widgets::heading(QStringLiteral("Practise question by question"),
                                           QStringLiteral("practiseHeading"), column),
                          1);
    // A desktop has no pull gesture: this button (and F5) reloads the pathways instead.
    auto* refreshButton = new QToolButton(column);
    refreshButton->setObjectName(QStringLiteral("refreshPathwaysButton"));
    refreshButton->setIcon(Icons::refresh());
    refreshButton->setIconSize(QSize(22, 22));
    refreshButton->setToolTip(QStringLiteral("Refresh (F5)"));
    refreshButton->setAccessibleName(QStringLiteral("Refresh"));
    connect(refreshButton, &QToolButton::clicked, this, &DashboardPage::refresh);
    headingRow->addWidget(refreshButton);
    list->addLayout(headingRow);
    list->addWidget(label(QStringLiteral("Choose your interview pathway"), QStringLiteral("body"),
                          QStringLiteral("choosePathwayLine"), column));

    // This section is the only part rebuilt later: showPathways clears and refills m_pathwayRows
    // on every change.
    m_pathwaySection = new QWidget(column);
    m_pathwaySection->setObjectName(QStringLiteral("pathwaySection"));
    m_pathwayRows = new QVBoxLayout(m_pathwaySection);
    m_pathwayRows->setContentsMargins(0, 0, 0, 0);
    m_pathwayRows->setSpacing(12);
    list->addWidget(m_pathwaySection);

    list->addSpacing(12);
    list->addWidget(label(
        QStringLiteral("This is an educational assessment to help you prepare. It is not an official NHS "
                       "recruitment score and does not predict the outcome of any interview."),
        QStringLiteral("small"), QStringLiteral("assessmentNotice"), column));
    list->addWidget(label(
        QStringLiteral("Panelwise is an independent preparation tool. It is not an NHS service and is not "
                       "connected to any NHS recruitment or assessment process."),
        QStringLiteral("small"), QStringLiteral("independenceNotice"), column));
    list->addStretch(1);

    // WidgetWithChildrenShortcut makes F5 fire only while focus is on this page or one of its
    // children.
    auto* shortcut = new QShortcut(QKeySequence::Refresh, this);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(shortcut, &QShortcut::activated, this, &DashboardPage::refresh);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildAppBar());
    outer->addWidget(scroll, 1);

    // The watch is kept as a member so the entry stays observed for the page's life. showPathways
    // runs once straight away to draw the state the entry is already in, without waiting for a
    // change.
    m_pathways = m_container.watch(pathwaysProvider);
    connect(m_pathways.notifier(), &AsyncEntryBase::changed, this, &DashboardPage::showPathways);
    showPathways();
}

QWidget* DashboardPage::buildAppBar() {
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(kBarHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 2);
    // The logo is sized by height; its width follows the asset's proportions.
    const QSize asset = QImageReader(BrandLogo::resourcePath(BrandLogo::Asset::Header)).size();
    // The width follows the asset's aspect ratio in integer arithmetic. For example, a 400×100
    // asset gives 46 × 400 / 100 = 184 px. An unreadable asset reports an invalid size whose
    // height is not positive, and then the fallback is four times the height, also 184.
    const int logoWidth = asset.height() > 0 ? kLogoHeight * asset.width() / asset.height() : kLogoHeight * 4;
    row->addWidget(new BrandLogo(logoWidth, BrandLogo::Asset::Header, bar), 0,
                   Qt::AlignLeft | Qt::AlignVCenter);
    row->addStretch(1);
    // The account action is optional here; an empty function leaves the bar with the logo alone.
    if (m_accountAction)
        row->addWidget(m_accountAction(bar), 0, Qt::AlignVCenter);
    return bar;
}

// Only invalidates the provider. The reload then reaches the page through the changed connection
// to showPathways.
void DashboardPage::refresh() {
    m_container.invalidate(pathwaysProvider);
}

// Rebuilds the rows from scratch on every call: a spinner while loading, a message on error,
// otherwise one card per pathway. Data with no value falls back to an empty list, which leaves the
// section blank.
void DashboardPage::showPathways() {
    Widgets::clearLayout(m_pathwayRows);
    if (m_pathways.isLoading()) {
        auto* spinner = new Spinner(28, m_pathwaySection);
        spinner->setObjectName(QStringLiteral("pathwaysSpinner"));
        m_pathwayRows->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_pathways.error()) {
        m_pathwayRows->addWidget(label(QStringLiteral("Could not load pathways. Pull to retry."),
                                       QStringLiteral("body"), QStringLiteral("pathwaysError"),
                                       m_pathwaySection));
        return;
    }
    for (const Pathway& pathway : m_pathways.data().value_or(QList<Pathway>())) {
        auto* card = new Card(pathway.name, pathway.description, m_pathwaySection);
        card->setObjectName(QStringLiteral("pathwayCard_") + pathway.code);
        // Each card pushes the practice route for its own pathway code, which the slot holds as a
        // copy.
        connect(card, &Card::clicked, this,
                [this, code = pathway.code] { m_router.push(Routes::practiceFor(code)); });
        m_pathwayRows->addWidget(card);
    }
}

QCoro::Task<void> DashboardPage::startInterview(FullInterview kind) {
    // Ignores a second click while an earlier run is still waiting for pathways or for the sheet.
    if (m_choosing)
        co_return;
    QPointer<DashboardPage> self(this);
    m_choosing = true;
    // The container reference and the watch are locals used across the awaits. The watch also
    // keeps the pathways entry alive while the loop below waits.
    Container& container = m_container;
    Watch<QList<Pathway>> pathways = container.watch(pathwaysProvider);
    // The wait ends with the page: a load that never settles must not hold this coroutine (and the
    // watch that keeps the entry alive) for ever.
    while (pathways.isLoading())
        if (!co_await nextSignalWhile(this, pathways.notifier(), &AsyncEntryBase::changed) || !self)
            co_return;
    m_choosing = false;
    // Loading has ended here. An error is reported and no sheet opens.
    if (const std::exception_ptr error = pathways.error()) {
        showError(this, error);
        co_return;
    }
    auto* sheet =
        new BottomSheet(kind.title + QStringLiteral(": which interview are you preparing for?"), this);
    // The sheet offers every loaded pathway by name, with its code as the value returned when
    // chosen.
    for (const Pathway& pathway : pathways.data().value_or(QList<Pathway>()))
        sheet->addOption(pathway.name, pathway.code, QStringLiteral("sheetPathway_") + pathway.code);
    // Set again for as long as the sheet is open, so clicks on other interview cards do nothing
    // until it closes.
    m_choosing = true;
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const std::optional<QString> code = co_await dialogs->choose(sheet);
    // The page may have been destroyed while the sheet was open; no member is touched in that
    // case.
    if (!self)
        co_return;
    m_choosing = false;
    // A dismissed sheet yields no code and nothing is pushed.
    if (code)
        m_router.push(Routes::interview(kind.wireValue, *code));
}
