/*
 * Shows one session's report, watched from the container by session id, and lets the user save it
 * as a PDF. showReport rebuilds the page on every change of the watch. It shows a spinner during
 * the first load, a failure with retry on error, and otherwise the save button and the report.
 * buildReport adds the top of the page at once and queues the competency rows, question cards and
 * closing note as closures in m_pendingParts. addPendingParts runs those closures in slices of
 * about five milliseconds and reschedules itself with a zero timer; m_generation stops leftovers
 * of an earlier build from running. Saving runs as a static coroutine that holds a QPointer to the
 * screen.
 */
#include "features/reports/ReportScreen.h"

#include "core/errors/AppFailure.h"
#include "core/theme/MessageBar.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "data/providers/PracticeProviders.h"
#include "features/reports/QuestionCard.h"
#include "features/reports/ReportFormat.h"
#include "features/reports/ReportPdf.h"
#include "features/reports/SaveLocationChooser.h"

#include <QBoxLayout>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
// Passed to FormPage::build as the page width.
constexpr int kReportWidth = 760;
// A range of 1000 steps keeps three decimals of the fraction; for example, 47.3% becomes a bar
// value of 473.
constexpr int kBarSteps = 1000;

QLabel* selectable(const QString& content, const QString& role, const QString& name) {
    QLabel* label = Widgets::label(content, role, name);
    // PlainText makes any markup characters in record text show literally instead of being
    // interpreted.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QLabel* sectionHeading(const QString& content, const QString& name) {
    QLabel* label = Widgets::heading(content, name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Dereferences report.overall, so this is only called when it holds a value; buildReport checks
// that first.
QWidget* overallCard(const InterviewReport& report) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("overallCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(16);
    QLabel* percent = selectable(ReportFormat::percent(*report.overall), QStringLiteral("heading"),
                                 QStringLiteral("overallPercent"));
    percent->setWordWrap(false);
    percent->setStyleSheet(QStringLiteral("color: #0366C6; font-size: 40px; font-weight: 700;"));
    row->addWidget(percent, 0, Qt::AlignVCenter);
    row->addWidget(selectable(ReportFormat::overallCaption(report.questions.size()),
                              QStringLiteral("body-large"), QStringLiteral("overallCaption")),
                   1, Qt::AlignVCenter);
    return card;
}

QWidget* competencyRow(const CompetencyScore& competency) {
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("competencyRow"));
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* line = new QHBoxLayout;
    line->addWidget(selectable(competency.name, QStringLiteral("body"), QStringLiteral("competencyName")), 1);
    QLabel* percent = selectable(ReportFormat::percent(competency.score), QStringLiteral("body"),
                                 QStringLiteral("competencyPercent"));
    percent->setWordWrap(false);
    line->addWidget(percent, 0, Qt::AlignRight);
    column->addLayout(line);
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("competencyBar"));
    bar->setRange(0, kBarSteps);
    // A score of 72.46 becomes a fraction of 0.7246, which is 724.6 steps and rounds to 725.
    bar->setValue(static_cast<int>(std::lround(ReportFormat::barFraction(competency.score) * kBarSteps)));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    // The bar shows no text, so the competency name serves as its accessible name.
    bar->setAccessibleName(competency.name);
    column->addWidget(bar);
    return holder;
}
} // namespace

ReportScreen::ReportScreen(Router& router, Container& container, QString sessionId, QWidget* parent)
    : QWidget(parent), m_container(container), m_sessionId(std::move(sessionId)) {
    setObjectName(QStringLiteral("reportScreen"));
    auto* holder = new QWidget;
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    QLabel* title =
        FormPage::build(this, {holder}, QStringLiteral("Interview report"), &router, kReportWidth);
    // Saving joins the app bar once there is a report to save.
    m_actions = FormPage::actionRow(title);

    // From here on, each change of the watched entry triggers a full rebuild through showReport.
    m_report = m_container.watch(interviewReportProvider, m_sessionId);
    connect(m_report.notifier(), &AsyncEntryBase::changed, this, &ReportScreen::showReport);
    // Called once directly to render whatever state the watch already holds.
    showReport();
}

void ReportScreen::showReport() {
    m_pendingParts.clear();
    // Clearing the queue and bumping the generation come first, so a zero timer left over from the
    // previous build finds a mismatched generation and does nothing.
    ++m_generation;
    Widgets::clearLayout(m_body);
    Widgets::clearLayout(m_actions);
    // clearLayout has removed the old button; setSaving checks for null while no report is shown.
    m_saveButton = nullptr;
    // The spinner appears only when there is no data yet; a reload over existing data keeps
    // showing that data.
    if (m_report.isLoading() && !m_report.data()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("reportSpinner"));
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // The retry action invalidates this session's entry in the provider.
    if (const std::exception_ptr error = m_report.error()) {
        m_body->addWidget(
            Widgets::loadFailure(AppFailure::from(error).message(), QStringLiteral("reportError"),
                                 [this] { m_container.invalidate(interviewReportProvider, m_sessionId); }),
            0, Qt::AlignHCenter);
        return;
    }
    // Neither loading nor failed, but no data: the page is left empty, without a save button.
    if (!m_report.data())
        return;

    m_saveButton = Widgets::button(QStringLiteral("savePdfButton"), QStringLiteral("Save as PDF"),
                                   Widgets::ButtonRole::Text);
    m_saveButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(m_saveButton, &QPushButton::clicked, this, &ReportScreen::saveAsPdf);
    m_actions->addWidget(m_saveButton);
    // Reapplies any save already in progress, so a rebuild during a save keeps the new button
    // disabled and labelled "Saving…".
    setSaving(m_saving);
    buildReport(*m_report.data());
}

void ReportScreen::buildReport(const InterviewReport& report) {
    m_body->addWidget(selectable(ReportFormat::heading(report.mode), QStringLiteral("heading"),
                                 QStringLiteral("reportHeading")));
    m_body->addWidget(selectable(ReportFormat::reportInfoLine(report), QStringLiteral("small"),
                                 QStringLiteral("reportInfo")));
    if (report.overall)
        m_body->addWidget(overallCard(report));
    if (!report.competencies.isEmpty()) {
        m_body->addWidget(
            sectionHeading(QStringLiteral("Competencies"), QStringLiteral("competenciesHeading")));
        for (const CompetencyScore& competency : report.competencies)
            m_pendingParts.push_back([this, competency] { m_body->addWidget(competencyRow(competency)); });
    }
    m_pendingParts.push_back([this] {
        m_body->addWidget(
            sectionHeading(QStringLiteral("Question by question"), QStringLiteral("questionsHeading")));
    });
    const bool panel = report.mode == QLatin1String("panel");
    for (const ReportQuestion& question : report.questions)
        m_pendingParts.push_back(
            [this, question, panel] { m_body->addWidget(new QuestionCard(m_container, question, panel)); });
    m_pendingParts.push_back([this] {
        m_body->addWidget(
            selectable(QStringLiteral("This is an educational assessment to help you prepare. It is not an "
                                      "official NHS recruitment score and does not predict the outcome of "
                                      "any interview."),
                       QStringLiteral("small"), QStringLiteral("reportNote")));
        // The trailing stretch keeps the content packed at the top of the page.
        m_body->addStretch(1);
    });
    // The first slice runs straight away; the rest follow on the event loop.
    addPendingParts();
}

void ReportScreen::addPendingParts() {
    // 5 ms in nanoseconds. The time check happens just after start, so at least one part runs in
    // each slice.
    constexpr qint64 kSliceNs = 5'000'000;
    QElapsedTimer slice;
    slice.start();
    while (!m_pendingParts.empty() && slice.nsecsElapsed() < kSliceNs) {
        // The part is moved out and popped before it runs, so it can never run twice.
        const std::function<void()> part = std::move(m_pendingParts.front());
        m_pendingParts.pop_front();
        part();
    }
    if (m_pendingParts.empty())
        return;
    // The timer's context object is this, so it is dropped if the screen is destroyed. The
    // captured generation skips the call if showReport has rebuilt the page in the meantime.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation)
            addPendingParts();
    });
}

void ReportScreen::saveAsPdf() {
    // Ignores clicks while a save is running or when there is no report.
    if (m_saving || !m_report.data())
        return;
    setSaving(true);
    // The QPointer lets the coroutine notice if the screen is deleted, and the report is passed by
    // value so the coroutine keeps its own copy.
    save(QPointer<ReportScreen>(this), m_container.read(saveLocationChooserProvider), *m_report.data());
}

void ReportScreen::setSaving(bool saving) {
    m_saving = saving;
    // With no button, only the flag is recorded; showReport applies it to the next button it
    // creates.
    if (!m_saveButton)
        return;
    m_saveButton->setEnabled(!saving);
    Widgets::setButtonText(m_saveButton,
                           saving ? QStringLiteral("Saving\u2026") : QStringLiteral("Save as PDF"));
}

QCoro::Task<void> ReportScreen::save(QPointer<ReportScreen> screen,
                                     std::shared_ptr<SaveLocationChooser> chooser, InterviewReport report) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home directory when the platform reports no documents location.
    const QString suggested = QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                  .filePath(ReportPdf::suggestedFileName(report));
    std::optional<QString> path;
    try {
        path = co_await chooser->choose(screen.data(), suggested);
    } catch (...) {
        path.reset();
    }
    // The screen may have been destroyed while the dialog was open.
    if (!screen)
        co_return;
    // A cancel or an empty path just restores the button, with no message.
    if (!path || path->isEmpty()) {
        screen->setSaving(false);
        co_return;
    }
    // Only the file name appears in the message, not the full path.
    const QString name = QFileInfo(*path).fileName();
    // The HTML is built on this thread using the default locale, and only the finished strings go
    // to the background thread.
    const bool written = co_await ReportPdf::writeInBackground(ReportPdf::documentHtml(report),
                                                               ReportFormat::heading(report.mode), *path);
    // Checked again because the screen may have gone while the file was being written.
    if (!screen)
        co_return;
    screen->setSaving(false);
    MessageBar::show(screen.data(), written ? QStringLiteral("Saved to ") + name
                                            : QStringLiteral("Could not save ") + name +
                                                  QStringLiteral(". Choose another folder and try again."));
}
