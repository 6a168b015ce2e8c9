#pragma once

#include <QLocale>
#include <QString>

struct HistoryItem;
struct InterviewReport;
struct ReportQuestion;

// The display rules the history and the report share, as plain functions of the records.
namespace ReportFormat {

// Rounded to a whole number, halves away from zero (72.5 gives 73), followed by "%".
QString percent(double value);
// How much of a competency's bar a percentage fills: score / 100 within 0..1.
double barFraction(double percent);
// A score as the report shows it: 4.0 as "4", 3.46 as "3.5".
QString score(double value);
// "Overall, across 1 question", "Overall, across 8 questions".
QString overallCaption(qsizetype questions);
// The report's heading for a session mode.
QString heading(const QString& mode);
// The completion date ("d MMM yyyy") and the pathway of a history row, empty parts left out.
QString historySubtitle(const HistoryItem& item, const QLocale& locale = QLocale());
// The pathway and, when known, the completion date and time ("d MMM yyyy, HH:mm").
QString reportInfoLine(const InterviewReport& report, const QLocale& locale = QLocale());
// "Question 2 · Medical Director · 3.5 / 5 · Average": the persona only in a panel, the score and
// rating only when scored.
QString questionSubtitle(const ReportQuestion& question, bool panel);
// What a report of one question's feedback is about: the question, and its follow-up on the next
// line when there was one.
QString reportedQuestion(const ReportQuestion& question);
// The feedback being reported: the rating line when scored, then every strength, weakness and
// missing element, then the stronger answer, one per line.
QString reportedContent(const ReportQuestion& question);

} // namespace ReportFormat
