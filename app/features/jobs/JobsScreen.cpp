#include "features/jobs/JobsScreen.h"

#include "core/errors/AppFailure.h"
#include "core/router/Routes.h"
#include "core/theme/Card.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/JobRepository.h"
#include "data/providers/CareerProviders.h"
#include "data/providers/QuestionProviders.h"
#include "features/jobs/AddJobDialog.h"
#include "features/jobs/JobProviders.h"
#include "features/jobs/JobText.h"

#include <QCoroSignal>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kListWidth = 820;
// Room under the last card so the floating button never covers it.
constexpr int kRoomForAddButton = 96;
constexpr int kAddButtonMargin = 24;

// The specialties as soon as they are loaded; none when they cannot be. A failed earlier load is
// tried once more.
QCoro::Task<std::optional<QList<Specialty>>> loadedSpecialties(Container& container) {
    Watch<QList<Specialty>> specialties = container.watch(specialtiesProvider);
    if (!specialties.isLoading() && specialties.error())
        container.invalidate(specialtiesProvider);
    while (specialties.isLoading())
        co_await qCoro(specialties.notifier(), &AsyncEntryBase::changed);
    if (specialties.error() || !specialties.data())
        co_return std::nullopt;
    co_return *specialties.data();
}
} // namespace

JobsScreen::JobsScreen(Router& router, Container& container, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container) {
    setObjectName(QStringLiteral("jobsScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("jobsContent"));
    // The list starts under the app bar, however short it is.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    FormPage::build(this, {content}, QStringLiteral("Target jobs"), &router, kListWidth);

    m_add = Widgets::button(QStringLiteral("addJobButton"), QStringLiteral("Add a job"),
                            Widgets::ButtonRole::Filled, this);
    m_add->setIcon(Icons::plus());
    m_add->setIconSize(QSize(20, 20));
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    placeAddButton();

    // Back on top after a job's page closed: that page may have analysed or deleted a job.
    connect(&router, &Router::locationChanged, this, [this] {
        if (m_router.currentPage() != this)
            m_covered = true;
        else if (m_covered) {
            m_covered = false;
            m_container.invalidate(jobsProvider);
        }
    });

    m_jobs = m_container.watch(jobsProvider);
    // Another jobs page still going away may hold the list: this page reads it afresh all the same.
    if (!m_jobs.isLoading())
        m_container.invalidate(jobsProvider);
    connect(m_jobs.notifier(), &AsyncEntryBase::changed, this, &JobsScreen::showJobs);
    showJobs();
}

void JobsScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void JobsScreen::placeAddButton() {
    const QSize size = m_add->sizeHint();
    m_add->setGeometry(width() - size.width() - kAddButtonMargin, height() - size.height() - kAddButtonMargin,
                       size.width(), size.height());
    m_add->raise();
}

void JobsScreen::showJobs() {
    // A reload keeps the list on screen until the new one arrives.
    if (m_jobs.isLoading() && m_jobs.data() && m_body->count() > 0)
        return;
    Widgets::clearLayout(m_body);
    const auto centred = [this](QWidget* widget) {
        m_body->addStretch(1);
        m_body->addWidget(widget);
        m_body->addStretch(2);
    };
    const auto message = [](const QString& text, const QString& name) {
        QLabel* label = Widgets::label(text, QStringLiteral("body"), name);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    if (m_jobs.isLoading()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("jobsSpinner"));
        m_body->addStretch(1);
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        m_body->addStretch(2);
        return;
    }
    if (m_jobs.error() || !m_jobs.data()) {
        centred(message(QStringLiteral("Could not load your jobs."), QStringLiteral("jobsLoadFailed")));
        return;
    }
    const QList<JobApplication>& jobs = *m_jobs.data();
    if (jobs.isEmpty()) {
        centred(message(QStringLiteral("Add a job you are applying for, then its job description and person "
                                       "specification."),
                        QStringLiteral("jobsEmpty")));
        return;
    }
    for (const JobApplication& job : jobs) {
        auto* card = new Card(job.jobTitle, JobText::listLine(job));
        card->setObjectName(QStringLiteral("job_") + job.id);
        connect(card, &Card::clicked, this, [this, id = job.id] { open(id); });
        m_body->addWidget(card);
    }
    m_body->addSpacing(kRoomForAddButton);
    m_body->addStretch(1);
}

void JobsScreen::open(const QString& id) {
    m_router.push(Routes::job(id));
}

QCoro::Task<void> JobsScreen::add() {
    if (m_adding)
        co_return;
    QPointer<JobsScreen> self(this);
    m_adding = true;
    const std::optional<QList<Specialty>> specialties = co_await loadedSpecialties(m_container);
    if (!self)
        co_return;
    if (!specialties) {
        m_adding = false;
        co_return;
    }
    const auto dialogs = m_container.read(dialogServiceProvider);
    const std::optional<NewJob> job = co_await askNewJob(dialogs, this, *specialties);
    if (!self)
        co_return;
    m_adding = false;
    if (!job)
        co_return;
    try {
        // Named outside the await: g++ 12 mishandles temporaries of a co_await expression.
        const auto jobs = m_container.read(jobRepositoryProvider);
        const QString id = co_await jobs->create(job->employer, job->jobTitle, job->pathway, job->specialty);
        if (!self)
            co_return;
        m_container.invalidate(jobsProvider);
        open(id);
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
}
