/*
 * Tests for the text shown in interview reports and for the PDF built from it. The tests cover
 * percentages, scores, headings, subtitles and feedback text, as ReportFormat produces them.
 * ReportPdf::documentHtml assembles the whole report as HTML, and ReportPdf::write renders that
 * HTML to a file. A British English locale is passed wherever dates appear, so the expected date
 * texts follow its formats.
 */
#include "features/reports/ReportFormat.h"
#include "domain/practice/PracticeRecords.h"
#include "features/reports/ReportPdf.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Dates read like "7 Mar 2025" and times like "09:03" in this locale.
const QLocale kBritish(QLocale::English, QLocale::UnitedKingdom);

// The shown percent rounds halves away from zero: 72.5 gives 73%, -2.5 gives -3% and 99.5 gives
// 100%. The bar fraction is the score over 100, clamped to 0 to 1: -2.5 gives 0.0 and 120 gives
// 1.0, while the text still reads 120%.
TEST(ReportFormat, PercentagesRoundHalvesAwayFromZeroAndBarsStayWithinTheirTrack) {
    struct Case {
        double score;
        const char* shown;
        double bar;
    };
    const Case cases[] = {
        {72.5, "73%", 0.725}, {72.4, "72%", 0.724},  {-2.5, "-3%", 0.0}, {-5, "-5%", 0.0},
        {0, "0%", 0.0},       {99.5, "100%", 0.995}, {120, "120%", 1.0}, {100, "100%", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(ReportFormat::percent(c.score), s(c.shown));
        EXPECT_DOUBLE_EQ(ReportFormat::barFraction(c.score), c.bar);
    }
}

// A whole number drops its decimals (4.0 gives "4"); any other score rounds to one decimal, so
// 3.46 gives "3.5" and 3.44 gives "3.4".
TEST(ReportFormat, ScoresShowWholeNumbersWithoutDecimalsAndOthersToOneDecimal) {
    const std::pair<double, const char*> cases[] = {
        {4.0, "4"}, {3.46, "3.5"}, {3.44, "3.4"}, {0, "0"}, {2.5, "2.5"}, {5, "5"},
    };
    for (const auto& [score, shown] : cases)
        EXPECT_EQ(ReportFormat::score(score), s(shown)) << score;
}

TEST(ReportFormat, TheOverallCaptionCountsQuestions) {
    EXPECT_EQ(ReportFormat::overallCaption(1), s("Overall, across 1 question"));
    EXPECT_EQ(ReportFormat::overallCaption(8), s("Overall, across 8 questions"));
    // Only a count of 1 takes the singular; 0 is plural.
    EXPECT_EQ(ReportFormat::overallCaption(0), s("Overall, across 0 questions"));
}

TEST(ReportFormat, HeadingsFollowTheMode) {
    const std::pair<const char*, const char*> cases[] = {
        {"mock", "Full mock interview"},     {"panel", "Panel interview"}, {"advanced", "Advanced challenge"},
        {"individual", "Practice question"}, {"", "Practice question"},    {"Mock", "Practice question"},
    };
    // Mode matching is exact and case-sensitive: an empty mode or "Mock" falls back to "Practice
    // question".
    for (const auto& [mode, heading] : cases)
        EXPECT_EQ(ReportFormat::heading(s(mode)), s(heading)) << mode;
}

TEST(ReportFormat, HistorySubtitlesLeaveOutWhatIsNotKnown) {
    const QDateTime completed(QDate(2025, 3, 7), QTime(14, 5));
    struct Case {
        std::optional<QDateTime> completedAt;
        const char* pathway;
        const char* subtitle;
    };
    // Date and pathway are joined by a middle dot. A part that is missing is left out along with
    // its separator, and with both missing the subtitle is empty.
    const Case cases[] = {
        {completed, "st3", "7 Mar 2025 \u00B7 st3"},
        {std::nullopt, "st3", "st3"},
        {completed, "", "7 Mar 2025"},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        HistoryItem item;
        item.completedAt = c.completedAt;
        item.pathway = s(c.pathway);
        EXPECT_EQ(ReportFormat::historySubtitle(item, kBritish), s(c.subtitle)) << c.subtitle;
    }
}

TEST(ReportFormat, TheReportLineGivesPathwayThenDateAndTime) {
    InterviewReport report;
    report.pathway = s("trust_grade");
    // The pathway appears as its raw code, not its label. Once a completion time is set, date and
    // 24-hour time follow after a middle dot.
    EXPECT_EQ(ReportFormat::reportInfoLine(report, kBritish), s("trust_grade"));
    report.completedAt = QDateTime(QDate(2025, 11, 20), QTime(9, 3));
    EXPECT_EQ(ReportFormat::reportInfoLine(report, kBritish), s("trust_grade \u00B7 20 Nov 2025, 09:03"));
}

// Score 3.46 on a scale of 5 shows as "3.5 / 5" and rates Average, which several tests below rely
// on.
ReportQuestion scoredQuestion() {
    ReportQuestion q;
    q.number = 3;
    q.persona = s("medical_director");
    q.question = s("Tell us about a time you led a team.");
    q.score = 3.46;
    q.scaleMax = 5;
    q.strengths = QStringList{s("A"), s("B")};
    q.missingElements = QStringList{s("C")};
    return q;
}

// The persona code "medical_director" appears as "Medical Director", and only when the question
// was asked in a panel.
TEST(ReportFormat, QuestionSubtitlesNameThePanelMemberOnlyInAPanelAndTheScoreOnlyWhenScored) {
    ReportQuestion unscored = scoredQuestion();
    unscored.score.reset();
    ReportQuestion whole = scoredQuestion();
    whole.score = 4.0;
    struct Case {
        ReportQuestion question;
        bool panel;
        const char* subtitle;
    };
    const Case cases[] = {
        {scoredQuestion(), false, "Question 3 \u00B7 3.5 / 5 \u00B7 Average"},
        {scoredQuestion(), true, "Question 3 \u00B7 Medical Director \u00B7 3.5 / 5 \u00B7 Average"},
        {whole, false, "Question 3 \u00B7 4 / 5 \u00B7 Good"},
        {unscored, false, "Question 3"},
        {unscored, true, "Question 3 \u00B7 Medical Director"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportFormat::questionSubtitle(c.question, c.panel), s(c.subtitle));
}

TEST(ReportFormat, ReportedFeedbackHasTheRatingLineOnlyWhenScored) {
    ReportQuestion q = scoredQuestion();
    EXPECT_EQ(ReportFormat::reportedQuestion(q), q.question);
    // The content is the rating line (only when scored), then strengths, weaknesses, missing
    // elements and the improved answer, one per line.
    EXPECT_EQ(ReportFormat::reportedContent(q), s("Rating: Average\nA\nB\nC"));

    q.followup = s("What would you do differently?");
    q.weaknesses = QStringList{s("W")};
    q.improvedAnswer = s("Better.");
    q.score.reset();
    // A follow-up is appended to the question text after a newline.
    EXPECT_EQ(ReportFormat::reportedQuestion(q), q.question + s("\nWhat would you do differently?"));
    EXPECT_EQ(ReportFormat::reportedContent(q), s("A\nB\nW\nC\nBetter."));

    ReportQuestion nothing;
    // A question with nothing filled in gives an empty string, not a lone rating line.
    EXPECT_EQ(ReportFormat::reportedContent(nothing), QString());
}

InterviewReport sampleReport() {
    InterviewReport report;
    report.mode = s("mock");
    report.pathway = s("st3");
    report.overall = 72.5;
    report.completedAt = QDateTime(QDate(2025, 3, 7), QTime(14, 5));
    report.competencies = {CompetencyScore{s("Leadership"), 80}};
    ReportQuestion q = scoredQuestion();
    // The answer carries markup and an ampersand so that the document test can check they are
    // escaped.
    q.answer = s("I <b>led</b> the ward round & the handover.");
    q.followup = s("What went wrong?");
    report.questions = {q};
    return report;
}

TEST(ReportPdf, TheDocumentHoldsEveryPartWithMarkupShownAsWritten) {
    const QString html = ReportPdf::documentHtml(sampleReport(), kBritish);
    for (const char* part :
         {"Full mock interview", "st3 \u00B7 7 Mar 2025, 14:05", "73%", "Overall, across 1 question",
          "Leadership", "80%", "Question by question", "Tell us about a time you led a team.", "Your answer",
          "I &lt;b&gt;led&lt;/b&gt; the ward round &amp; the handover.", "What went wrong?", "Skipped",
          "What went well", "Points you could add", "It is not an official NHS recruitment score"})
        EXPECT_TRUE(html.contains(s(part))) << part;
    // The raw tag must not appear, which shows the answer was escaped rather than rendered.
    EXPECT_FALSE(html.contains(s("<b>led</b>")));
    // The file name is the heading followed by the completion date and ".pdf".
    EXPECT_EQ(ReportPdf::suggestedFileName(sampleReport(), kBritish),
              s("Full mock interview 7 Mar 2025.pdf"));
}

TEST(ReportPdf, WritesAPdfOrSaysItCouldNot) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString html = ReportPdf::documentHtml(sampleReport(), kBritish);
    const QString good = dir.filePath(s("report.pdf"));
    ASSERT_TRUE(ReportPdf::write(html, s("Full mock interview"), good));
    QFile file(good);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every PDF file begins with the signature "%PDF-".
    EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
    // Writing into a folder that does not exist returns false and leaves no file behind.
    EXPECT_FALSE(ReportPdf::write(html, s("x"), dir.filePath(s("missing/folder/report.pdf"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(s("missing/folder/report.pdf"))));
}

} // namespace
