#include "BankServerTest.h"

using nlohmann::json;

json BankServerTest::call(const std::string& procedure, const json& params) {
    const Reply reply = api.rpc(procedure, params, candidate.accessToken);
    EXPECT_EQ(reply.status, 200) << procedure << " " << params.dump() << ": " << reply.raw;
    return reply.body;
}

json BankServerTest::catalogue(const json& pathway, const json& specialty) {
    return call("question_catalogue", {{"p_pathway", pathway}, {"p_specialty", specialty}});
}

json BankServerTest::list(const json& pathway, const json& category, const json& specialty,
                          const json& subcategory, const json& format) {
    return call("list_questions", {{"p_pathway", pathway},
                                   {"p_category", category},
                                   {"p_specialty", specialty},
                                   {"p_subcategory", subcategory},
                                   {"p_format", format}});
}
