#include "features/usps/UspScreen.h"

#include "components/ReportButton.h"
#include "core/errors/AppFailure.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "data/UspRepository.h"
#include "data/providers/CareerProviders.h"
#include "features/usps/TopFiveList.h"
#include "features/usps/UspCard.h"
#include "features/usps/UspEditor.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumnWidth = 760;
// Room under the last card so the floating button never covers it.
constexpr int kRoomForAddButton = 96;
constexpr int kAddButtonMargin = 24;
} // namespace

UspScreen::UspScreen(Router& router, Container& container, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container),
      m_usps(container.read(uspRepositoryProvider)), m_dialogs(container.read(dialogServiceProvider)) {
    setObjectName(QStringLiteral("uspScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("uspContent"));
    // The column starts under the app bar, however short it is.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    QLabel* title = FormPage::build(this, {content}, QStringLiteral("Your USPs"), &router, kColumnWidth);
    FormPage::actionRow(title)->addWidget(
        new ReportButton(container,
                         ReportSubject{QStringLiteral("Your USPs"), QString(), QStringLiteral("USPs"),
                                       QStringLiteral("Report a problem")},
                         true));

    // Floats over the scrolling column at the bottom corner, always in reach.
    m_add = Widgets::button(QStringLiteral("addOwnButton"), QStringLiteral("Add your own"),
                            Widgets::ButtonRole::Filled, this);
    m_add->setIcon(Icons::plus());
    m_add->setIconSize(QSize(20, 20));
    m_add->adjustSize();
    connect(m_add, &QPushButton::clicked, this, [this] { addOwn(); });
    placeAddButton();

    m_list = m_container.watch(uspsProvider);
    // A screen still going away may hold the list: this one reads it afresh all the same.
    if (!m_list.isLoading())
        m_container.invalidate(uspsProvider);
    connect(m_list.notifier(), &AsyncEntryBase::changed, this, &UspScreen::showList);
    showList();
}

UspScreen::~UspScreen() = default;

void UspScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void UspScreen::placeAddButton() {
    const QSize size = m_add->sizeHint();
    m_add->setGeometry(width() - size.width() - kAddButtonMargin, height() - size.height() - kAddButtonMargin,
                       size.width(), size.height());
    m_add->raise();
}

template <typename T> T* UspScreen::busyControl(T* control) {
    m_busyControls << QPointer<QWidget>(control);
    control->setEnabled(!m_busy);
    return control;
}

// ---- busy actions ------------------------------------------------------------------------------

QCoro::Task<bool> UspScreen::run(std::function<QCoro::Task<void>()> action) {
    QPointer<UspScreen> self(this);
    setBusy(true);
    bool ok = false;
    try {
        co_await action();
        ok = true;
        if (self)
            m_container.invalidate(uspsProvider);
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    if (!self)
        co_return ok;
    setBusy(false);
    // A move that failed to save goes back to the order last read.
    if (!ok)
        showList();
    co_return ok;
}

void UspScreen::setBusy(bool busy) {
    m_busy = busy;
    if (m_busyBar)
        m_busyBar->setVisible(busy);
    for (const QPointer<QWidget>& control : std::as_const(m_busyControls))
        if (control)
            control->setEnabled(!busy);
    if (m_topFive)
        m_topFive->setBusy(busy);
    m_add->setEnabled(!busy);
}

QCoro::Task<void> UspScreen::addOwn() {
    if (m_busy)
        co_return;
    QPointer<UspScreen> self(this);
    const std::optional<UspDraft> draft = co_await askUsp(m_dialogs, this);
    if (!self || !draft)
        co_return;
    // Named outside the await: g++ 12 destroys a closure made inside a co_await expression twice.
    std::function<QCoro::Task<void>()> add = [usps = m_usps, draft = *draft] {
        return usps->add(draft.statement, draft.domain);
    };
    co_await run(std::move(add));
}

QCoro::Task<void> UspScreen::editUsp(Usp usp) {
    if (m_busy)
        co_return;
    QPointer<UspScreen> self(this);
    const std::optional<UspDraft> draft =
        co_await askUsp(m_dialogs, this, usp.statement, usp.domain, usp.fromCv());
    if (!self || !draft)
        co_return;
    std::function<QCoro::Task<void>()> edit = [usps = m_usps, id = usp.id, draft = *draft] {
        return usps->edit(id, draft.statement, draft.domain);
    };
    co_await run(std::move(edit));
}

QCoro::Task<void> UspScreen::suggest() {
    if (m_busy)
        co_return;
    QPointer<UspScreen> self(this);
    auto added = std::make_shared<int>(0);
    std::function<QCoro::Task<void>()> generate = [usps = m_usps, added]() -> QCoro::Task<void> {
        *added = co_await usps->generate();
    };
    const bool ok = co_await run(std::move(generate));
    if (!self || !ok)
        co_return;
    MessageBar::show(this, *added != 0 ? QString::number(*added) + QStringLiteral(" suggestions added.")
                                       : QStringLiteral("No new suggestions from your confirmed profile."));
}

void UspScreen::saveTopFive(QStringList ids) {
    run([usps = m_usps, ids = std::move(ids)] { return usps->setTopFive(ids); });
}

void UspScreen::setStatus(const QString& id, UspStatus status) {
    run([usps = m_usps, id, status] { return usps->setStatus(id, status); });
}

void UspScreen::remove(const QString& id) {
    run([usps = m_usps, id] { return usps->remove(id); });
}

// ---- what is shown -----------------------------------------------------------------------------

void UspScreen::showList() {
    // The control that had the keyboard is found again by name in the rebuilt column.
    QWidget* focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();

    // A reload after a change keeps the cards as they are (a moved card where it was dropped)
    // until the new list arrives.
    if (m_list.isLoading() && m_list.data() && m_busyBar)
        return;
    Widgets::clearLayout(m_body);
    m_busyControls.clear();
    m_busyBar = nullptr;
    m_topFive = nullptr;
    const auto centred = [this](QWidget* widget) {
        m_body->addStretch(1);
        m_body->addWidget(widget, 0, Qt::AlignHCenter);
        m_body->addStretch(2);
    };
    if (m_list.isLoading()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("uspSpinner"));
        centred(spinner);
        return;
    }
    if (m_list.error() || !m_list.data()) {
        auto* failure = Widgets::label(QStringLiteral("Could not load your USPs."), QStringLiteral("body"),
                                       QStringLiteral("uspLoadFailed"));
        failure->setAlignment(Qt::AlignCenter);
        centred(failure);
        return;
    }
    build(*m_list.data());
    setBusy(m_busy);
    if (!focusName.isEmpty())
        if (auto* again = findChild<QWidget*>(focusName); again && again->isVisibleTo(this))
            again->setFocus();
}

UspCard* UspScreen::card(const Usp& usp, QWidget* handle, QWidget* trailing, QList<UspAction> menu) {
    return new UspCard(usp, handle, trailing, menu);
}

void UspScreen::build(const QList<Usp>& all) {
    const QList<Usp> accepted = sortAccepted(all);
    QList<Usp> top;
    QList<Usp> others;
    for (const Usp& usp : accepted)
        (usp.priority ? top : others) << usp;
    QList<Usp> suggestions;
    for (const Usp& usp : all)
        if (usp.status == UspStatus::suggested)
            suggestions << usp;
    const QStringList topIds = topFiveIds(top);

    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("busyBar"));
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setAccessibleName(QStringLiteral("Working"));
    m_busyBar = bar;
    m_body->addWidget(bar);

    m_body->addWidget(Widgets::label(QStringLiteral("Your strongest five points to lead with at interview."),
                                     QStringLiteral("body"), QStringLiteral("uspIntro")));
    auto* suggestButton = busyControl(Widgets::button(QStringLiteral("suggestButton"),
                                                      QStringLiteral("Suggest from my confirmed profile"),
                                                      Widgets::ButtonRole::Outlined));
    suggestButton->setIcon(Icons::sparkle());
    suggestButton->setIconSize(QSize(20, 20));
    connect(suggestButton, &QPushButton::clicked, this, [this] { suggest(); });
    m_body->addWidget(suggestButton, 0, Qt::AlignLeft);

    m_body->addSpacing(8);
    m_body->addWidget(Widgets::heading(QStringLiteral("Top five (%1/5)").arg(top.size()),
                                       QStringLiteral("topFiveHeading")));
    if (top.isEmpty())
        m_body->addWidget(Widgets::label(QStringLiteral("Accept USPs below and add them here."),
                                         QStringLiteral("body"), QStringLiteral("topFiveEmpty")));
    else {
        m_topFive = new TopFiveList(top, [this, topIds](const Usp& usp, RankHandle* handle) {
            QStringList without = topIds;
            without.removeAll(usp.id);
            return card(
                usp, handle, nullptr,
                {{QStringLiteral("editAction"), QStringLiteral("Edit"), [this, usp] { editUsp(usp); }},
                 {QStringLiteral("removeFromTopFiveAction"), QStringLiteral("Remove from top five"),
                  [this, without] { saveTopFive(without); }},
                 {QStringLiteral("deleteAction"), QStringLiteral("Delete"),
                  [this, id = usp.id] { remove(id); }}});
        });
        connect(m_topFive, &TopFiveList::reordered, this, [this](const QStringList& ids) {
            // The order is made of the shown cards only; topFiveIds keeps it to five distinct ids.
            QList<Usp> ordered;
            const QList<Usp> current = m_list.data().value_or(QList<Usp>());
            for (const QString& id : ids)
                for (const Usp& usp : current)
                    if (usp.id == id)
                        ordered << usp;
            saveTopFive(topFiveIds(ordered));
        });
        m_body->addWidget(m_topFive);
    }

    if (!others.isEmpty()) {
        m_body->addSpacing(8);
        m_body->addWidget(Widgets::heading(QStringLiteral("Other accepted"), QStringLiteral("otherHeading")));
        for (const Usp& usp : others) {
            QPushButton* add = nullptr;
            if (top.size() < Usp::topFiveSize) {
                add = busyControl(Widgets::button(QStringLiteral("addToTopFive_") + usp.id,
                                                  QStringLiteral("Add to top five"),
                                                  Widgets::ButtonRole::Text));
                add->setAccessibleName(QStringLiteral("Add to top five: ") + usp.statement);
                QList<Usp> extended = top;
                extended << usp;
                connect(add, &QPushButton::clicked, this,
                        [this, ids = topFiveIds(extended)] { saveTopFive(ids); });
            }
            m_body->addWidget(
                card(usp, nullptr, add,
                     {{QStringLiteral("editAction"), QStringLiteral("Edit"), [this, usp] { editUsp(usp); }},
                      {QStringLiteral("deleteAction"), QStringLiteral("Delete"),
                       [this, id = usp.id] { remove(id); }}}));
        }
    }

    if (!suggestions.isEmpty()) {
        m_body->addSpacing(8);
        m_body->addWidget(Widgets::heading(QStringLiteral("Suggestions from your profile"),
                                           QStringLiteral("suggestionsHeading")));
        for (const Usp& usp : suggestions) {
            auto* choice = new QWidget;
            auto* row = new QHBoxLayout(choice);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            auto* dismiss = busyControl(new QToolButton);
            dismiss->setObjectName(QStringLiteral("dismiss_") + usp.id);
            dismiss->setIcon(Icons::close());
            dismiss->setIconSize(QSize(20, 20));
            dismiss->setToolTip(QStringLiteral("Not for me"));
            dismiss->setAccessibleName(QStringLiteral("Not for me: ") + usp.statement);
            connect(dismiss, &QToolButton::clicked, this,
                    [this, id = usp.id] { setStatus(id, UspStatus::rejected); });
            auto* accept = busyControl(Widgets::button(
                QStringLiteral("accept_") + usp.id, QStringLiteral("Accept"), Widgets::ButtonRole::Compact));
            accept->setAccessibleName(QStringLiteral("Accept: ") + usp.statement);
            // Tonal: the primary container colour, quieter than the page's filled buttons.
            accept->setStyleSheet(
                QStringLiteral("QPushButton { background: #D9E8FA; color: #041A4E; }"
                               "QPushButton:disabled { background: #E3EDF9; color: #8193B2; }"));
            connect(accept, &QPushButton::clicked, this,
                    [this, id = usp.id] { setStatus(id, UspStatus::accepted); });
            row->addWidget(dismiss);
            row->addWidget(accept);
            m_body->addWidget(card(usp, nullptr, choice, {}));
        }
    }
    m_body->addSpacing(kRoomForAddButton);
    m_body->addStretch(1);
}
