#include "BankServerTest.h"

#include "bank/StableId.h"

#include <set>

using nlohmann::json;
using namespace panelwise::bank;

namespace {

class ListQuestionsTest : public BankServerTest {
  protected:
    static std::vector<std::string> codes(const json& questions) {
        std::vector<std::string> out;
        for (const json& q : questions) {
            out.push_back(q.at("code"));
        }
        return out;
    }
    // The published questions of a category that pass the filters, in the content file's order.
    static std::vector<std::string> expectedCodes(const Category& category,
                                                  const std::optional<std::string>& specialty,
                                                  const std::optional<std::string>& topic,
                                                  const std::optional<std::string>& format) {
        std::vector<std::string> out;
        for (const Question& q : category.questions) {
            if (q.published() && SeededBank::keeps(q, specialty) && (!topic || q.topic == topic) &&
                (!format || q.format == *format)) {
                out.push_back(q.code);
            }
        }
        return out;
    }
};

TEST_F(ListQuestionsTest, ListsACategorysPublishedQuestionsInTheBanksOrderWithTheirSummary) {
    const Category& category = *seeded.categoriesOf("st3").front();
    const json reply = list("st3", category.number);
    ASSERT_EQ(codes(reply), expectedCodes(category, std::nullopt, std::nullopt, std::nullopt));
    std::size_t index = 0;
    for (const Question& q : category.questions) {
        if (!q.published()) {
            continue;
        }
        const json& row = reply[index++];
        EXPECT_EQ(row["id"], stableId("question", q.code));
        EXPECT_EQ(row["question_text"], q.text);
        EXPECT_EQ(row["question_format"], q.format);
        EXPECT_EQ(row["difficulty"], q.difficulty);
        EXPECT_EQ(row["is_advanced"], q.advanced);
        EXPECT_EQ(row["specialty_specific"], !q.specialties.empty());
        if (q.topic) {
            const auto topic = std::find_if(category.topics.begin(), category.topics.end(),
                                            [&](const Topic& t) { return t.code == *q.topic; });
            EXPECT_EQ(row["subcategory_name"], topic->name);
        } else {
            EXPECT_TRUE(row["subcategory_name"].is_null());
        }
    }
    EXPECT_EQ(list("st3", category.number), reply) << "the order is stable";
}

TEST_F(ListQuestionsTest, NullFiltersListEveryPublishedQuestionOfTheActivePathways) {
    const json reply = list(nullptr, nullptr);
    EXPECT_EQ(static_cast<int>(reply.size()), seeded.publishedInActivePathways());
    std::set<std::string> unique;
    for (const json& q : reply) {
        unique.insert(q["code"]);
    }
    EXPECT_EQ(unique.size(), reply.size());
}

TEST_F(ListQuestionsTest, UnknownPathwayOrCategoryGivesAnEmptyList) {
    EXPECT_EQ(list("no_such_pathway", nullptr), json::array());
    EXPECT_EQ(list("st3", 99), json::array());
}

TEST_F(ListQuestionsTest, EveryFilterAgreesWithTheContent) {
    for (const Pathway& pathway : seeded.bank().pathways) {
        if (!pathway.active) {
            continue;
        }
        for (const Category* category : seeded.categoriesOf(pathway.code)) {
            for (const Topic& topic : category->topics) {
                EXPECT_EQ(codes(list(pathway.code, category->number, nullptr, topic.code)),
                          expectedCodes(*category, std::nullopt, topic.code, std::nullopt))
                    << category->file << " topic " << topic.code;
            }
            for (const char* format : {"knowledge", "experience", "scenario", "reflective"}) {
                EXPECT_EQ(codes(list(pathway.code, category->number, nullptr, nullptr, format)),
                          expectedCodes(*category, std::nullopt, std::nullopt, format))
                    << category->file << " format " << format;
            }
        }
    }
}

TEST_F(ListQuestionsTest, ASpecialtyKeepsGeneralQuestionsAndItsOwnOnly) {
    const Question* specific =
        seeded.findQuestion([](const Question& q) { return q.published() && !q.specialties.empty(); });
    ASSERT_NE(specific, nullptr);
    const std::string specialty = specific->specialties.front();
    int specificSeen = 0;
    for (const Pathway& pathway : seeded.bank().pathways) {
        for (const Category* category :
             pathway.active ? seeded.categoriesOf(pathway.code) : std::vector<const Category*>{}) {
            const json reply = list(pathway.code, category->number, specialty);
            EXPECT_EQ(codes(reply), expectedCodes(*category, specialty, std::nullopt, std::nullopt))
                << category->file;
            for (const json& q : reply) {
                specificSeen += q["specialty_specific"].get<bool>() ? 1 : 0;
            }
        }
    }
    EXPECT_GT(specificSeen, 0);
}

TEST_F(ListQuestionsTest, FiltersCombine) {
    const Category* withTopics = nullptr;
    for (const Category& category : seeded.bank().categories) {
        withTopics = withTopics == nullptr && category.pathway == "st3" && !category.topics.empty()
                         ? &category
                         : withTopics;
    }
    ASSERT_NE(withTopics, nullptr) << "no st3 category has topics";
    const Topic& topic = withTopics->topics.front();
    const auto first =
        std::find_if(withTopics->questions.begin(), withTopics->questions.end(),
                     [&](const Question& q) { return q.published() && q.topic == topic.code; });
    ASSERT_NE(first, withTopics->questions.end());
    const json reply = list("st3", withTopics->number, "cardiology", topic.code, first->format);
    EXPECT_EQ(codes(reply), expectedCodes(*withTopics, "cardiology", topic.code, first->format));
    EXPECT_EQ(list("st3", withTopics->number, nullptr, "no_such_topic"), json::array());
    EXPECT_EQ(list("st3", withTopics->number, nullptr, nullptr, "essay"), json::array());
}

TEST_F(ListQuestionsTest, NeverListsQuestionsInReview) {
    std::set<std::string> listed;
    for (const json& q : list(nullptr, nullptr)) {
        listed.insert(q["code"]);
    }
    int inReview = 0;
    for (const Category& category : seeded.bank().categories) {
        for (const Question& q : category.questions) {
            if (!q.published()) {
                ++inReview;
                EXPECT_EQ(listed.count(q.code), 0u) << q.code;
            }
        }
    }
    EXPECT_GT(inReview, 0);
}

TEST_F(ListQuestionsTest, AWholeNumberCategoryIsAcceptedAndAnythingElseRefused) {
    EXPECT_EQ(list("st3", 1.0), list("st3", 1));
    for (const json& bad : {json("1"), json(1.5), json::array(), json(true)}) {
        const Reply reply = api.rpc("list_questions",
                                    {{"p_pathway", "st3"},
                                     {"p_category", bad},
                                     {"p_specialty", nullptr},
                                     {"p_subcategory", nullptr},
                                     {"p_format", nullptr}},
                                    candidate.accessToken);
        EXPECT_EQ(reply.status, 400) << bad.dump() << " " << reply.raw;
        EXPECT_EQ(reply.body["code"], "22023");
    }
}

} // namespace
