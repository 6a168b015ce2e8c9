#include "usp/UspWriter.h"

#include <gtest/gtest.h>

using S = cv::Section;

// Statements as a candidate would say them, from items as CVs write them.
TEST(UspWriter, ItemsBecomeFirstPersonStatementsInTheirArea) {
    struct Case {
        S section;
        const char* item;
        const char* domain;
        const char* statement;
    };
    const Case cases[] = {
        {S::AuditQi, "Led a regional audit of sepsis antibiotic timing across four hospitals", "audit_qi",
         "I led a regional audit of sepsis antibiotic timing across four hospitals."},
        {S::Leadership, "Rota coordinator for 24 anaesthetic trainees, 2022-2023", "management",
         "I have served as rota coordinator for 24 anaesthetic trainees."},
        {S::OperativeExperience, "85 laparoscopic appendicectomies, 40 performed independently",
         "clinical_expertise",
         "My logbook includes 85 laparoscopic appendicectomies, 40 performed independently."},
        {S::Qualifications, "2016 | MRCP (UK) | Royal College of Physicians", "qualifications",
         "I hold MRCP (UK), Royal College of Physicians."},
        {S::Awards, "Winner of the Severn Trainee Quality Improvement Award, 2022",
         "professional_achievements", "I won the Severn Trainee Quality Improvement Award."},
        {S::Publications,
         "Wright T, Hale M. Fascia iliaca block in hip fracture: a service evaluation. Anaesthesia Reports "
         "2021.",
         "research",
         "I have published \xE2\x80\x9C"
         "Fascia iliaca block in hip fracture: a service evaluation\xE2\x80\x9D."},
        {S::Skills, "Fluent Polish and English", "communication", "I am fluent in Polish and English."},
        {S::AuditQi, "Audit of CT head timing against NICE head injury guidance", "audit_qi",
         "I have completed an audit of CT head timing against NICE head injury guidance."},
    };
    for (const Case& c : cases) {
        std::string domain;
        EXPECT_EQ(usp::statementFor(c.section, c.item, domain), c.statement) << c.item;
        EXPECT_EQ(domain, c.domain) << c.item;
    }
}

TEST(UspWriter, AtMostTwoPerAreaTheStrongestFirstAndNoRepeats) {
    const std::vector<jobs::ProfileItem> items{
        {S::Teaching, "Taught anatomy to first-year students"},
        {S::Teaching,
         "Designed a national simulation course that improved pass rates by 30% for 120 trainees"},
        {S::Teaching, "Led a regional teaching programme for 40 foundation doctors"},
        {S::Summary, "I am a dedicated registrar"},
    };
    const auto out = usp::suggestUsps(items, {});
    ASSERT_EQ(out.size(), 2u) << "the summary makes no USP and teaching keeps two";
    EXPECT_EQ(out[0].evidence, items[1].text);
    const auto again = usp::suggestUsps(
        items, {{out[0].statement, out[0].evidence}, {"I taught something else", items[2].text}});
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].evidence, items[0].text);
}
