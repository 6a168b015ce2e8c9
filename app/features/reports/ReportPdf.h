#pragma once

#include <QCoroTask>
#include <QLocale>
#include <QString>

struct InterviewReport;

// The report as a document the candidate keeps: the heading, pathway and date, the overall and
// competency scores, then every question with the answers, the follow-up and the feedback.
namespace ReportPdf {

// The document as rich text, every value escaped.
QString documentHtml(const InterviewReport& report, const QLocale& locale = QLocale());
// A file name to offer: the heading and, when known, the completion date ("Full mock interview
// 3 May 2025.pdf").
QString suggestedFileName(const InterviewReport& report, const QLocale& locale = QLocale());
// Lays `html` out on A4 pages and writes them to `path` whole or not at all. False when the file
// could not be written. Safe on any thread: it touches no widget.
bool write(const QString& html, const QString& title, const QString& path);
// `write` on a thread of its own, so a long report does not hold up the screen.
QCoro::Task<bool> writeInBackground(QString html, QString title, QString path);

} // namespace ReportPdf
