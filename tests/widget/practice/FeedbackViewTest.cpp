/*
 * Checks PracticeFeedbackView and its free helpers against hand-made Assessment values, finding
 * parts by object name. Each view is built against one shared Container, with no exchanges and no
 * notice unless a test needs them. The tests cover the rating label and its colour, which list
 * sections appear and under which heading, the note about spoken answers, the order of the
 * plain-text report, and where a notice sits in the layout.
 */
#include "core/container/Container.h"
#include "features/practice/PracticeFeedbackView.h"

#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Every assessment starts rule-based, so rule-based headings and guide text are the default; tests
// set ruleBased to false to get the wording used for a model rating.
Assessment assessed(double score, int scaleMax = 5) {
    Assessment a;
    a.score = score;
    a.scaleMax = scaleMax;
    a.ruleBased = true;
    return a;
}

// Returns an empty string when no label has that name, so an absent label fails the text
// comparison instead of crashing.
QString labelText(const QWidget& view, const char* name) {
    auto* label = view.findChild<QLabel*>(s(name));
    return label ? label->text() : QString();
}

TEST(FeedbackView, TheRatingCarriesItsMeaningInItsColour) {
    struct Case {
        double score;
        int scaleMax;
        const char* label;
        QColor colour;
    };
    // The boundary cases: 3 of 5 is Average but 2.9 is Poor, and a scale of 0 gives Poor even for
    // a score of 4.
    const Case cases[] = {
        {4, 5, "Good", QColor(0x38, 0x8E, 0x3C)},
        {3, 5, "Average", QColor(0xEF, 0x6C, 0x00)},
        {2.9, 5, "Poor", QColor(0xB3, 0x26, 0x1E)},
        {4, 0, "Poor", QColor(0xB3, 0x26, 0x1E)},
    };
    Container container;
    for (const Case& c : cases) {
        PracticeFeedbackView view(container, assessed(c.score, c.scaleMax), {}, std::nullopt);
        EXPECT_EQ(labelText(view, "ratingLabel"), s(c.label)) << c.score << "/" << c.scaleMax;
        EXPECT_EQ(ratingColour(ratingFor(c.scaleMax, c.score)), c.colour) << c.score << "/" << c.scaleMax;
        auto* label = view.findChild<QLabel*>(s("ratingLabel"));
        // The label's style sheet must contain the colour's name, so the colour reaches the widget
        // and not only the helper.
        EXPECT_TRUE(label->styleSheet().contains(c.colour.name())) << c.label;
    }
}

TEST(FeedbackView, ShowsOnlyTheListsThatHaveItemsUnderTheirMethodsHeadings) {
    Container container;
    // With no items, none of the three list sections is created at all.
    const PracticeFeedbackView empty(container, assessed(4), {}, std::nullopt);
    for (const char* section : {"strengths", "weaknesses", "missingElements"})
        EXPECT_FALSE(empty.findChild<QWidget*>(s(section))) << section;
    EXPECT_EQ(labelText(empty, "ratingGuide"),
              s("Rough guide: rated by checking your answer for the expected points."));

    Assessment byModel = assessed(3);
    byModel.ruleBased = false;
    byModel.missingElements = {s("Escalation")};
    const PracticeFeedbackView model(container, byModel, {}, std::nullopt);
    EXPECT_EQ(labelText(model, "missingElementsHeading"), s("Points not covered"));
    EXPECT_EQ(labelText(model, "ratingGuide"), s("Your rating for this answer: Good, Average or Poor."));

    Assessment rules = assessed(3);
    rules.missingElements = {s("Escalation")};
    const PracticeFeedbackView ruleBased(container, rules, {}, std::nullopt);
    EXPECT_EQ(labelText(ruleBased, "missingElementsHeading"), s("Points not found in your answer"));
    // Each item is shown as a label prefixed by a bullet and two spaces.
    EXPECT_EQ(labelText(ruleBased, "feedbackLine"), s("\u2022  Escalation"));
}

TEST(FeedbackView, SaysTheRatingIsOnTheTextOnlyWhenAnAnswerWasSpoken) {
    Container container;
    // The third field marks an answer as spoken; one spoken answer among typed ones is enough for
    // the note to appear.
    const QList<PracticeExchange> typed{{s("Q1"), s("typed"), false}};
    const QList<PracticeExchange> mixed{{s("Q1"), s("spoken"), true}, {s("Q2"), s("typed"), false}};
    EXPECT_FALSE(PracticeFeedbackView(container, assessed(4), typed, std::nullopt)
                     .findChild<QLabel*>(s("spokenNote")));
    EXPECT_TRUE(PracticeFeedbackView(container, assessed(4), mixed, std::nullopt)
                    .findChild<QLabel*>(s("spokenNote")));
}

TEST(FeedbackView, ReportsTheRatingLineThenEveryItemInOrder) {
    Assessment a = assessed(3);
    a.strengths = {s("A"), s("B")};
    a.missingElements = {s("C")};
    EXPECT_EQ(feedbackReportContent(a), s("Rating: Average\nA\nB\nC"));
    a.weaknesses = {s("W")};
    a.improvedAnswer = s("Better.");
    // Adding W and an improved answer shows the order: W goes between the strengths and the points
    // not covered, and the improved answer closes the report.
    EXPECT_EQ(feedbackReportContent(a), s("Rating: Average\nA\nB\nW\nC\nBetter."));
}

TEST(FeedbackView, ANoticeOfASkippedFollowUpComesFirst) {
    Container container;
    const PracticeFeedbackView view(container, assessed(4), {}, PracticeNotice{std::nullopt, s("Why?")});
    auto* notice = view.findChild<QWidget*>(s("practiceNotice"));
    ASSERT_TRUE(notice);
    // Index 0 in the view's layout puts the notice above everything else.
    EXPECT_EQ(view.layout()->indexOf(notice), 0);
    EXPECT_EQ(labelText(view, "noticeQuestion"), s("Why?"));
    EXPECT_EQ(
        labelText(view, "noticeText"),
        s("This follow-up had already been skipped, so your answer to it was not used. Your feedback is "
          "based on your first answer."));
}

} // namespace
