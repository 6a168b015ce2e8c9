#include "cv/PersonalQuestions.h"

#include <gtest/gtest.h>

using cv::Section;

// The questions a panel would ask, written from the item rather than pasted into a frame.
TEST(CvQuestionWriting, ItemsAreRephrasedAsAPanelWouldAsk) {
    struct Case {
        Section section;
        const char* item;
        std::size_t variant;
        const char* question;
    };
    const std::vector<Case> cases{
        {Section::AuditQi, "Regional audit of sepsis antibiotic timing (2022)", 0,
         "You list a regional audit of sepsis antibiotic timing. What did you change, and how do you know it "
         "worked?"},
        {Section::AuditQi,
         "2022: Led a regional audit of sepsis antibiotic timing across four hospitals; re-audit showed a "
         "fall from 94 to 51 minutes",
         0,
         "You led a regional audit of sepsis antibiotic timing across four hospitals. What did you change, "
         "and how do you know it worked?"},
        {Section::Teaching, "Organised a weekly suturing skills session for final-year medical students", 1,
         "You organised a weekly suturing skills session for final-year medical students. What feedback did "
         "you get, and "
         "what did you change because of it?"},
        {Section::Publications,
         "Okafor A, Reid J. Early laparoscopy in right iliac fossa pain: a cohort study. Ann R Coll Surg "
         "Engl 2022;104:211-216.",
         0,
         "Your CV includes \xE2\x80\x9C"
         "Early laparoscopy in right iliac fossa pain: a cohort study\xE2\x80\x9D. "
         "Summarise it for us in a minute: what did it find, and why does it matter?"},
        {Section::OperativeExperience, "85 laparoscopic appendicectomies, 40 performed independently", 0,
         "Your logbook includes 85 laparoscopic appendicectomies, 40 performed independently. How do you "
         "judge when a "
         "case is beyond your competence, and what do you do then?"},
        {Section::CareerHistory,
         "Aug 2021 - present: Core Surgical Trainee (CT2), Leeds Teaching Hospitals NHS Trust", 0,
         "Your CV lists Core Surgical Trainee (CT2), Leeds Teaching Hospitals NHS Trust. What did that post "
         "add to your "
         "development that you could not have got elsewhere?"},
        {Section::Qualifications, "MRCS (Royal College of Surgeons of Edinburgh), 2023", 1,
         "You hold MRCS (Royal College of Surgeons of Edinburgh). What did preparing for it teach you that "
         "you still use?"},
        {Section::Awards, "Best oral presentation prize, Yorkshire Surgical Trainees Day 2023", 0,
         "You received a best oral presentation prize, Yorkshire Surgical Trainees Day. What did you do to "
         "earn it, and "
         "what does it say about you that matters for this post?"},
        {Section::Leadership, "Rota coordinator for my 24 anaesthetic trainees", 0,
         "You served as rota coordinator for your 24 anaesthetic trainees. Tell us about a difficult moment "
         "in that "
         "role and how you handled it."},
        {Section::Leadership, "Chaired the departmental morbidity meeting for a year", 1,
         "You chaired the departmental morbidity meeting for a year. What did it teach you about leading "
         "people who do "
         "not report to you?"},
    };
    for (const Case& c : cases) {
        const cv::WrittenQuestion written = cv::questionFromItem(c.section, c.item, c.variant);
        EXPECT_EQ(written.question, c.question) << c.item;
        EXPECT_NE(written.answerPlan.find("1. "), std::string::npos) << c.item;
    }
}

TEST(CvQuestionWriting, EverySectionHasAQuestionAndAPlanThatNameTheItem) {
    for (std::size_t i = 0; i + 1 < cv::kSectionCount; ++i) {
        const auto section = static_cast<Section>(i);
        const cv::WrittenQuestion written =
            cv::questionFromItem(section, "Weekly simulation programme for nurses", 0);
        EXPECT_NE(written.question.find("simulation programme for nurses"), std::string::npos)
            << cv::keyOf(section);
        EXPECT_NE(written.answerPlan.find("simulation programme for nurses"), std::string::npos)
            << cv::keyOf(section);
        EXPECT_EQ(written.question.find("{}"), std::string::npos);
        EXPECT_TRUE(written.question.back() == '?' || written.question.back() == '.') << written.question;
    }
}

TEST(CvQuestionWriting, UspsAreQuotedInTheCandidatesOwnWords) {
    const cv::WrittenQuestion written =
        cv::questionFromUsp("teaching", "I turned round a failing foundation teaching programme.", 0);
    EXPECT_EQ(written.question,
              "You describe this as one of your strengths: \xE2\x80\x9CI turned round a failing foundation "
              "teaching programme\xE2\x80\x9D. How would our trainees notice it in their first month "
              "with you?");
    EXPECT_NE(written.answerPlan.find("failing foundation teaching programme"), std::string::npos);
}
