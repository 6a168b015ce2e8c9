/*
 * Builds the saved report as one HTML string with an embedded stylesheet, then prints it into an
 * A4 PDF. documentHtml assembles the heading, info line, overall score, competency table and one
 * block per question through questionHtml. It reuses ReportFormat so the wording matches the
 * screen, and passes record text through toHtmlEscaped. write lays the document out into an
 * in-memory buffer with QTextDocument and QPdfWriter, then hands the bytes to QSaveFile, so the
 * target path changes only on commit. writeInBackground runs write on a new QThread and resumes
 * the coroutine once that thread has finished.
 */
#include "features/reports/ReportPdf.h"

#include "domain/practice/PracticeRecords.h"
#include "features/reports/ReportFormat.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextDocument>
#include <QThread>
#include <memory>

namespace ReportPdf {

namespace {
// This disclaimer closes every generated document.
const QString kNote =
    QStringLiteral("This is an educational assessment to help you prepare. It is not an official "
                   "NHS recruitment score and does not predict the outcome of any interview.");

// A paragraph of plain text: escaped, its line breaks kept.
QString para(const QString& text, const QString& cls = QString()) {
    // Escaping has to come before the newline replacement; in the other order the inserted <br/>
    // tags would themselves be escaped into visible text.
    const QString escaped = text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
    // cls goes into the attribute unescaped; every call in this file passes a literal class name.
    return cls.isEmpty() ? QStringLiteral("<p>%1</p>").arg(escaped)
                         : QStringLiteral("<p class=\"%1\">%2</p>").arg(cls, escaped);
}

QString list(const QString& heading, const QStringList& items) {
    // An empty list produces no heading at all, so the document never shows a section with nothing
    // under it.
    if (items.isEmpty())
        return {};
    QString html = QStringLiteral("<h4>%1</h4><ul>").arg(heading.toHtmlEscaped());
    for (const QString& item : items)
        html += QStringLiteral("<li>%1</li>").arg(item.toHtmlEscaped());
    return html + QStringLiteral("</ul>");
}

QString questionHtml(const ReportQuestion& q, bool panel) {
    QString html = QStringLiteral("<h3>%1</h3>").arg(q.question.toHtmlEscaped());
    html += para(ReportFormat::questionSubtitle(q, panel), QStringLiteral("small"));
    // A missing answer prints "Not answered"; the fallback text goes through para, so it is
    // escaped like a real answer.
    html += QStringLiteral("<h4>Your answer</h4>") + para(q.answer.value_or(QStringLiteral("Not answered")));
    if (q.followup) {
        // The follow-up's own text serves as the sub-heading, and a missing follow-up answer
        // prints "Skipped".
        html += QStringLiteral("<h4>%1</h4>").arg(q.followup->toHtmlEscaped());
        html += para(q.followupAnswer.value_or(QStringLiteral("Skipped")));
    }
    html += list(QStringLiteral("What went well"), q.strengths);
    html += list(QStringLiteral("To work on"), q.weaknesses);
    html += list(QStringLiteral("Points you could add"), q.missingElements);
    if (q.improvedAnswer)
        html += QStringLiteral("<h4>A stronger answer</h4>") + para(*q.improvedAnswer);
    return html;
}
} // namespace

QString documentHtml(const InterviewReport& report, const QLocale& locale) {
    QString html =
        QStringLiteral("<html><head><style>"
                       "body { color: #0E1A3A; font-size: 10pt; }"
                       "h1 { color: #041A4E; font-size: 20pt; margin-bottom: 2pt; }"
                       "h2 { color: #041A4E; font-size: 14pt; margin-top: 16pt; }"
                       "h3 { color: #041A4E; font-size: 11pt; margin-top: 14pt; margin-bottom: 2pt; }"
                       "h4 { color: #041A4E; font-size: 10pt; margin-top: 8pt; margin-bottom: 2pt; }"
                       "p.small { color: #4A5672; font-size: 9pt; margin-top: 0; }"
                       "p.overall { font-size: 12pt; }"
                       "td { padding: 2pt 12pt 2pt 0; }"
                       "</style></head><body>");
    html += QStringLiteral("<h1>%1</h1>").arg(ReportFormat::heading(report.mode).toHtmlEscaped());
    html += para(ReportFormat::reportInfoLine(report, locale), QStringLiteral("small"));
    // The percentage is built only from a number and '%', so it needs no escaping; the caption is
    // escaped.
    if (report.overall)
        html += QStringLiteral("<p class=\"overall\"><b style=\"color: #0366C6;\">%1</b> &nbsp; %2</p>")
                    .arg(ReportFormat::percent(*report.overall),
                         ReportFormat::overallCaption(report.questions.size()).toHtmlEscaped());
    if (!report.competencies.isEmpty()) {
        html += QStringLiteral("<h2>Competencies</h2><table>");
        for (const CompetencyScore& c : report.competencies)
            html += QStringLiteral("<tr><td>%1</td><td align=\"right\">%2</td></tr>")
                        .arg(c.name.toHtmlEscaped(), ReportFormat::percent(c.score));
        html += QStringLiteral("</table>");
    }
    html += QStringLiteral("<h2>Question by question</h2>");
    // Panel mode changes only whether each question's subtitle includes the persona.
    const bool panel = report.mode == QLatin1String("panel");
    for (const ReportQuestion& q : report.questions)
        html += questionHtml(q, panel);
    // A horizontal rule separates the disclaimer from the last question.
    html += QStringLiteral("<hr/>") + para(kNote, QStringLiteral("small"));
    return html + QStringLiteral("</body></html>");
}

QString suggestedFileName(const InterviewReport& report, const QLocale& locale) {
    QString name = ReportFormat::heading(report.mode);
    if (report.completedAt)
        name += QLatin1Char(' ') + locale.toString(report.completedAt->date(), QStringLiteral("d MMM yyyy"));
    return name + QStringLiteral(".pdf");
}

bool write(const QString& html, const QString& title, const QString& path) {
    // Laid out in memory first, so a failed write leaves no half-written file behind.
    QBuffer pdf;
    // The buffer must be open before QPdfWriter writes into it.
    pdf.open(QIODevice::WriteOnly);
    {
        // The inner block destroys the writer and the document before pdf.data() is read below.
        QPdfWriter writer(&pdf);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Panelwise"));
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        QTextDocument document;
        document.setHtml(html);
        document.print(&writer);
    }
    // An empty buffer means nothing was produced, so the function fails without touching the
    // target path.
    if (pdf.data().isEmpty())
        return false;
    // QSaveFile writes to a temporary file and replaces the path only on commit, so any file
    // already there survives a failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(pdf.data()) != pdf.data().size()) {
        // On a short write, cancelWriting makes the later discard explicit, and the existing file
        // is left unchanged.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QCoro::Task<bool> writeInBackground(QString html, QString title, QString path) {
    // The flag is shared between the thread's lambda and this coroutine. The thread sets it before
    // finished is emitted, and it is read only after wait.
    auto written = std::make_shared<bool>(false);
    // The lambda captures the strings by value, so the thread works on its own copies.
    std::unique_ptr<QThread> thread(
        QThread::create([html, title, path, written] { *written = write(html, title, path); }));
    // Listening before the start: a short job could otherwise finish before anyone listens.
    auto finished = qCoro(thread.get(), &QThread::finished, std::chrono::milliseconds(-1));
    thread->start();
    // A timeout of -1 waits for finished with no time limit.
    co_await std::move(finished);
    // wait makes sure the thread has fully stopped before the unique_ptr destroys the QThread
    // object.
    thread->wait();
    co_return *written;
}

} // namespace ReportPdf
