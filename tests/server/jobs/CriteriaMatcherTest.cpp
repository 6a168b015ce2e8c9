#include "jobs/CriteriaMatcher.h"

#include <gtest/gtest.h>

using jobs::Evidence;
using S = cv::Section;

// How far a confirmed profile shows a criterion: cases as person specifications and CVs word them.
TEST(CriteriaMatcher, EachCriterionIsShownPartlyShownOrNotShown) {
    const std::vector<jobs::ProfileItem> profile{
        {S::Qualifications, "MRCP (UK), Royal College of Physicians, 2016"},
        {S::Teaching, "Weekly bedside teaching for medical students and foundation doctors"},
        {S::AuditQi, "Led an audit of sepsis antibiotic timing; re-audit showed a 40% improvement"},
        {S::Leadership, "Led the redesign of the ambulatory care pathway, a service change"},
        {S::ClinicalExperience, "Registrar on the acute unselected medical take, 2019-2024"},
    };
    struct Case {
        const char* criterion;
        Evidence expected;
        const char* quoteStart; // the item quoted, or empty
    };
    const Case cases[] = {
        {"MRCP (UK) or equivalent", Evidence::Shown, "MRCP"},
        {"MRCS or MRCP", Evidence::Shown, "MRCP"},
        {"FRCA", Evidence::NotShown, ""},
        {"Full GMC registration with a licence to practise", Evidence::NotShown, ""},
        {"Experience of teaching medical students", Evidence::Shown, "Weekly bedside"},
        {"Evidence of completing audit and quality improvement projects", Evidence::Shown, "Led an audit"},
        {"Experience of managing a rota or budget", Evidence::PartlyShown, "Led the redesign"},
        {"Leadership or management course", Evidence::NotShown, ""},
        {"Broad experience of the acute unselected medical take", Evidence::Shown, "Registrar"},
        {"Experience of point-of-care ultrasound", Evidence::NotShown, ""},
        {"Ability to communicate effectively with patients and relatives", Evidence::NotShown, ""},
    };
    for (const Case& c : cases) {
        const jobs::Match m = jobs::matchCriterion({c.criterion, "", jobs::Importance::Essential}, profile);
        EXPECT_EQ(m.evidence, c.expected) << c.criterion;
        EXPECT_EQ(m.quote.rfind(c.quoteStart, 0), 0u) << c.criterion << " quoted " << m.quote;
        if (c.expected == Evidence::NotShown) {
            EXPECT_TRUE(m.quote.empty()) << c.criterion;
        }
    }
    EXPECT_EQ(jobs::matchCriterion({"MRCP (UK)", "", jobs::Importance::Essential}, {}).evidence,
              Evidence::NotShown)
        << "nothing confirmed shows nothing";
}

TEST(CriteriaMatcher, APartlyShownGapSaysWhatIsThereAndWhatIsNot) {
    const std::vector<jobs::ProfileItem> profile{
        {S::Leadership, "Led the redesign of the ambulatory care pathway"}};
    const jobs::Criterion criterion{"Experience of managing a rota or budget", "",
                                    jobs::Importance::Desirable};
    const jobs::Match m = jobs::matchCriterion(criterion, profile);
    ASSERT_EQ(m.evidence, Evidence::PartlyShown);
    const std::string advice = jobs::suggestionFor(criterion, m);
    EXPECT_NE(advice.find("Led the redesign of the ambulatory care pathway"), std::string::npos) << advice;
    EXPECT_NE(advice.find("rota and budget"), std::string::npos) << advice;
}
