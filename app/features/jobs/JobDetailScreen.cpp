/*
 * Shows one job application and lets the user upload or paste its two documents, run the analysis
 * and delete the job. The constructor builds the page frame and its action row, then watches
 * jobProvider for the id. showJob rebuilds the body through build and documentCard each time that
 * entry changes. Upload, paste and analyse each wrap their backend call in run, which shows the
 * busy box, reports failures and invalidates the job so the page reloads what the backend holds.
 * m_busyLabel survives rebuilds, and busyControl registers the buttons that updateControls
 * disables while busy.
 */
#include "features/jobs/JobDetailScreen.h"

#include "components/OpenFileChooser.h"
#include "components/ReportButton.h"
#include "core/errors/AppFailure.h"
#include "core/router/Routes.h"
#include "core/theme/ConfirmDialog.h"
#include "core/theme/DialogService.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/JobRepository.h"
#include "data/providers/CareerProviders.h"
#include "domain/profile/CvDocument.h"
#include "features/jobs/JobResultsView.h"
#include "features/jobs/JobText.h"
#include "features/jobs/PasteDialog.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kColumnWidth = 820;

const QStringList& documentExtensions() {
    // File extensions the chooser offers for job documents.
    static const QStringList extensions{QStringLiteral("pdf"), QStringLiteral("doc"), QStringLiteral("docx")};
    return extensions;
}

// The document of that kind; the last one read when there are several.
std::optional<JobDocument> documentOf(const QList<JobDocument>& documents, const QString& kind) {
    // Scans every document without stopping, so a later match replaces an earlier one. The result
    // is none when no document has that kind.
    std::optional<JobDocument> found;
    for (const JobDocument& document : documents)
        if (document.kind == kind)
            found = document;
    return found;
}
} // namespace

JobDetailScreen::JobDetailScreen(Router& router, Container& container, QString id, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container), m_id(std::move(id)),
      m_jobs(container.read(jobRepositoryProvider)), m_dialogs(container.read(dialogServiceProvider)) {
    setObjectName(QStringLiteral("jobDetailScreen"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("jobContent"));
    // The column starts under the app bar, however short it is.
    content->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(12);
    // FormPage::build places the content under a bar titled "Job" and returns the title label.
    // build later sets that label to the job title, and actionRow uses it to reach the bar's
    // action row.
    m_title = FormPage::build(this, {content}, QStringLiteral("Job"), &router, kColumnWidth);

    QBoxLayout* actions = FormPage::actionRow(m_title);
    actions->addWidget(
        new ReportButton(container,
                         ReportSubject{QStringLiteral("Job analysis"), QString(),
                                       QStringLiteral("Job analysis"), QStringLiteral("Report a problem")},
                         true));
    // The delete button is not a busy control, so uploads and analysis leave it enabled; deleteJob
    // relies on its own m_deleting guard instead.
    m_delete = new QToolButton;
    m_delete->setObjectName(QStringLiteral("deleteJobButton"));
    m_delete->setIcon(Icons::trash());
    m_delete->setIconSize(QSize(24, 24));
    m_delete->setToolTip(QStringLiteral("Delete job"));
    m_delete->setAccessibleName(QStringLiteral("Delete job"));
    connect(m_delete, &QToolButton::clicked, this, [this] { deleteJob(); });
    actions->addWidget(m_delete);

    // Watching and then calling showJob at once draws the loading state, or a job already held,
    // without waiting for a change.
    m_job = m_container.watch(jobProvider, m_id);
    connect(m_job.notifier(), &AsyncEntryBase::changed, this, &JobDetailScreen::showJob);
    showJob();
}

template <typename T> T* JobDetailScreen::busyControl(T* control) {
    // Registers a control to follow the busy state. The QPointer entries become null when a
    // rebuild deletes their widgets, and updateControls skips those.
    m_busyControls << QPointer<QWidget>(control);
    return control;
}

// ---- busy runs ---------------------------------------------------------------------------------

QCoro::Task<void> JobDetailScreen::run(QString label, std::function<QCoro::Task<void>()> action) {
    // self tells whether the page still exists once the action ends. The id and container pointer
    // are copied so the invalidation below reads no member of a destroyed page.
    QPointer<JobDetailScreen> self(this);
    // The job is read again even when the page has gone; the router lives as long as the container.
    QPointer<Router> router(&m_router);
    Container* container = &m_container;
    const QString id = m_id;
    // Setting the label first disables the busy controls before the action starts.
    setBusyLabel(label);
    try {
        co_await action();
    } catch (...) {
        if (self)
            showError(this, std::current_exception());
    }
    // Whatever happened, the page shows what the backend now holds.
    if (router)
        container->invalidate(jobProvider, id);
    if (self)
        setBusyLabel(std::nullopt);
}

void JobDetailScreen::setBusyLabel(std::optional<QString> label) {
    // The label is stored even when no busy box exists yet, so showJob can reapply it to the
    // rebuilt widgets. The announcement happens only when a label is set.
    m_busyLabel = std::move(label);
    if (m_busyBox) {
        m_busyBox->setVisible(m_busyLabel.has_value());
        Widgets::setLabelText(m_busyText, m_busyLabel.value_or(QString()));
        if (m_busyLabel)
            Widgets::announce(m_busyText);
    }
    updateControls();
}

void JobDetailScreen::updateControls() {
    const bool busy = isBusy();
    for (const QPointer<QWidget>& control : std::as_const(m_busyControls))
        if (control)
            control->setEnabled(!busy);
    // The analyse button needs an idle page and at least one document. It is kept out of
    // m_busyControls so that this rule alone decides its state.
    if (m_analyse)
        m_analyse->setEnabled(!busy && m_hasDocument);
}

QCoro::Task<void> JobDetailScreen::upload(QString kind) {
    // Clicks while busy do nothing. The chooser is awaited before run, so the busy state starts
    // only once a file has been picked.
    if (isBusy())
        co_return;
    QPointer<JobDetailScreen> self(this);
    auto chooser = m_container.read(openFileChooserProvider);
    // Named outside the awaits: g++ 12 destroys temporaries of a co_await expression twice.
    const QString title = QStringLiteral("Choose the ") + JobText::documentTitle(kind).toLower();
    const std::optional<QString> path = co_await chooser->choose(this, title, documentExtensions());
    if (!self || !path)
        co_return;
    // The action captures the repository, id, kind and path by value and never uses this, so it
    // can finish after the page has gone.
    std::function<QCoro::Task<void>()> send = [jobs = m_jobs, id = m_id, kind,
                                               path = *path]() -> QCoro::Task<void> {
        const QFileInfo file(path);
        const QString name = file.fileName();
        // A file that is refused anyway is not read first (it may be huge).
        if (const std::optional<QString> problem =
                DocumentFiles::validate(name, file.exists() ? file.size() : 0))
            AppFailure::rule(QStringLiteral("invalid_file"), *problem).raise();
        // No bytes back means the file could not be read. This is raised as a rule failure, which
        // run then shows.
        std::optional<QByteArray> bytes = co_await readFileAway(path);
        if (!bytes)
            AppFailure::rule(QStringLiteral("file_unreadable"),
                             QStringLiteral("That file could not be opened."))
                .raise();
        QByteArray content = std::move(*bytes);
        co_await jobs->uploadFile(id, kind, name, std::move(content));
    };
    const QString label = QStringLiteral("Uploading\u2026");
    co_await run(label, std::move(send));
}

QCoro::Task<void> JobDetailScreen::paste(QString kind) {
    if (isBusy())
        co_return;
    QPointer<JobDetailScreen> self(this);
    // Only the person specification kind gets its own title; any other kind is treated as the job
    // description.
    const QString title = kind == JobText::personSpecification
                              ? QStringLiteral("Paste the person specification")
                              : QStringLiteral("Paste the job description");
    const std::optional<QString> text = co_await askPastedText(m_dialogs, this, title);
    // A cancelled dialog, or text that is blank once trimmed, saves nothing and never enters the
    // busy state. When text is saved, it is saved untrimmed.
    if (!self || !text || text->trimmed().isEmpty())
        co_return;
    std::function<QCoro::Task<void>()> save = [jobs = m_jobs, id = m_id, kind, text = *text] {
        return jobs->paste(id, kind, text);
    };
    const QString label = QStringLiteral("Saving\u2026");
    co_await run(label, std::move(save));
}

QCoro::Task<void> JobDetailScreen::analyse() {
    // Repeats the button's rule from updateControls, so a stale click does nothing.
    if (isBusy() || !m_hasDocument)
        co_return;
    std::function<QCoro::Task<void>()> compare = [jobs = m_jobs, id = m_id] { return jobs->analyse(id); };
    const QString label = QStringLiteral("Comparing with your confirmed profile\u2026");
    co_await run(label, std::move(compare));
}

QCoro::Task<void> JobDetailScreen::deleteJob() {
    // Blocks a second confirmation while one is open or a removal is in progress.
    if (m_deleting)
        co_return;
    QPointer<JobDetailScreen> self(this);
    m_deleting = true;
    auto* dialog = new ConfirmDialog(
        QStringLiteral("deleteJobDialog"), QStringLiteral("Delete this job?"),
        QStringLiteral("Its documents, analysis and tailored questions are deleted permanently."),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), window());
    const bool confirmed = co_await m_dialogs->run(dialog) == QDialog::Accepted;
    if (!self)
        co_return;
    // Cancelling clears the guard so the job can be deleted later.
    if (!confirmed) {
        m_deleting = false;
        co_return;
    }
    try {
        // On success the guard stays set because the page is leaving. It pops back when there is
        // history to pop, otherwise it goes to the jobs list.
        co_await m_jobs->remove(m_id);
        if (!self)
            co_return;
        if (m_router.canPop())
            m_router.pop();
        else
            m_router.go(Routes::jobs);
    } catch (...) {
        // A failed removal allows deleting again and shows the error, but only if the page still
        // exists.
        if (self) {
            m_deleting = false;
            showError(this, std::current_exception());
        }
    }
}

// ---- what is shown -----------------------------------------------------------------------------

void JobDetailScreen::showJob() {
    // A reload keeps the page as it is until the job arrives again.
    if (m_job.isLoading() && m_job.data() && m_busyBox)
        return;
    // The focused widget's object name is remembered so focus can move to its rebuilt counterpart.
    QWidget* focused = QApplication::focusWidget();
    const QString focusName = focused && isAncestorOf(focused) ? focused->objectName() : QString();

    Widgets::clearLayout(m_body);
    // The lists and pointers into the previous body are reset before rebuilding, so updateControls
    // and setBusyLabel reach no widget from it.
    m_busyControls.clear();
    m_busyBox = nullptr;
    m_busyText = nullptr;
    m_analyse = nullptr;
    // Centres a lone widget with a stretch of 1 above it and 2 below, which places it somewhat
    // above the middle.
    const auto centred = [this](QWidget* widget) {
        m_body->addStretch(1);
        m_body->addWidget(widget, 0, Qt::AlignHCenter);
        m_body->addStretch(2);
    };
    if (m_job.isLoading() && !m_job.data()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("jobSpinner"));
        centred(spinner);
        return;
    }
    // Any error gives the failure message, even when older data exists, and so does a settled
    // entry that has no data.
    if (m_job.error() || !m_job.data()) {
        auto* failure = Widgets::label(QStringLiteral("Could not load this job."), QStringLiteral("body"),
                                       QStringLiteral("jobLoadFailed"));
        failure->setAlignment(Qt::AlignCenter);
        centred(failure);
        return;
    }
    build(*m_job.data());
    // Reapplies the stored busy label to the new busy box, which also sets every control's enabled
    // state.
    setBusyLabel(m_busyLabel);
    // Focus returns only to a rebuilt widget with the same name that is visible within this page.
    if (!focusName.isEmpty())
        if (auto* again = findChild<QWidget*>(focusName); again && again->isVisibleTo(this))
            again->setFocus();
}

void JobDetailScreen::build(const JobData& job) {
    const JobApplication& application = job.application;
    Widgets::setLabelText(m_title, application.jobTitle);

    // The busy box comes first, so progress shows above the documents; setBusyLabel decides
    // whether it is visible.
    m_busyBox = new QWidget;
    m_busyBox->setObjectName(QStringLiteral("busyBox"));
    auto* busyRows = new QVBoxLayout(m_busyBox);
    busyRows->setContentsMargins(0, 0, 0, 0);
    busyRows->setSpacing(6);
    auto* bar = new QProgressBar(m_busyBox);
    bar->setObjectName(QStringLiteral("busyBar"));
    // A range of 0 to 0 makes the bar an indeterminate activity bar.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    bar->setAccessibleName(QStringLiteral("Working"));
    m_busyText = Widgets::label(QString(), QStringLiteral("body"), QStringLiteral("busyMessage"), m_busyBox);
    busyRows->addWidget(bar);
    busyRows->addWidget(m_busyText);
    m_body->addWidget(m_busyBox);

    // The employer line appears only when an employer is set and is not empty.
    if (application.employer && !application.employer->isEmpty())
        m_body->addWidget(Widgets::label(*application.employer, QStringLiteral("body-large"),
                                         QStringLiteral("jobEmployer")));

    m_body->addWidget(documentCard(JobText::jobDescription, job.documents));
    m_body->addWidget(documentCard(JobText::personSpecification, job.documents));
    // Any one document, of either kind, is enough to allow analysis.
    m_hasDocument = !job.documents.isEmpty();

    auto* analyseButton = Widgets::button(QStringLiteral("analyseButton"),
                                          application.analysis ? QStringLiteral("Analyse again")
                                                               : QStringLiteral("Analyse against my profile"),
                                          Widgets::ButtonRole::Filled);
    connect(analyseButton, &QPushButton::clicked, this, [this] { analyse(); });
    m_analyse = analyseButton;
    m_body->addWidget(analyseButton);

    // Results appear only when an analysis exists. A not_started status alongside one brings up
    // the note that the documents changed since it was made.
    if (application.analysis) {
        if (application.analysisStatus == QLatin1String("not_started"))
            m_body->addWidget(Widgets::label(QStringLiteral("Documents changed since the last analysis."),
                                             QStringLiteral("small"), QStringLiteral("documentsChanged")));
        m_body->addSpacing(8);
        m_body->addWidget(new JobResultsView(*application.analysis, job.questions));
    }
    m_body->addStretch(1);
}

QWidget* JobDetailScreen::documentCard(const QString& kind, const QList<JobDocument>& documents) {
    // The card's state line is the document's file name, "Pasted text" when the document has no
    // file name, or "Not added" when there is no document. Upload reads Replace once a document
    // exists.
    const std::optional<JobDocument> document = documentOf(documents, kind);
    const QString title = JobText::documentTitle(kind);
    QString subtitle = QStringLiteral("Not added");
    if (document)
        subtitle = document->fileName ? *document->fileName : QStringLiteral("Pasted text");

    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("document_") + kind);
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(8);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(
        Widgets::label(title, QStringLiteral("title"), QStringLiteral("documentTitle_") + kind, card));
    text->addWidget(
        Widgets::label(subtitle, QStringLiteral("small"), QStringLiteral("documentState_") + kind, card));
    row->addLayout(text, 1);

    const QString uploadText = document ? QStringLiteral("Replace") : QStringLiteral("Upload");
    // Both buttons are registered as busy controls, so they are disabled while any run is active.
    auto* upload = busyControl(
        Widgets::button(QStringLiteral("upload_") + kind, uploadText, Widgets::ButtonRole::Outlined, card));
    upload->setAccessibleName(uploadText + QStringLiteral(" the ") + title.toLower());
    // this-> selects the member upload rather than the local button of the same name.
    connect(upload, &QPushButton::clicked, this, [this, kind] { this->upload(kind); });
    auto* paste = busyControl(Widgets::button(QStringLiteral("paste_") + kind, QStringLiteral("Paste"),
                                              Widgets::ButtonRole::Text, card));
    paste->setAccessibleName(QStringLiteral("Paste the ") + title.toLower());
    connect(paste, &QPushButton::clicked, this, [this, kind] { this->paste(kind); });
    row->addWidget(upload, 0, Qt::AlignVCenter);
    row->addWidget(paste, 0, Qt::AlignVCenter);
    return card;
}
