#include "core/ApiError.h"
#include "core/Crypto.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "rest/Params.h"
#include "rest/ProcedureRegistry.h"
#include "rest/procedures/ProcedureList.h"

#include <algorithm>

using nlohmann::json;

namespace {
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether this session passed the emailed code. The first installation that asks is bound to
// the session, so a token copied to another installation does not count as verified there.
json mySessionStatus(ProcedureCall& call) {
    const std::string installation = lower(params::requireText(call.params, "p_installation_id"));
    if (!crypto::isUuid(installation))
        throw ApiError::rest(400, "22023", "invalid value for parameter p_installation_id");
    Database& db = call.db;
    Transaction tx(db);
    const auto rows = db.query("SELECT second_factor_at, installation_id FROM sessions WHERE id = ?",
                               {call.caller.sessionId});
    if (rows.empty())
        throw ApiError::accessDenied(false, "session not found");
    std::string bound = textOf(rows.front()[1]);
    if (isNull(rows.front()[1])) {
        db.execute("UPDATE sessions SET installation_id = ? WHERE id = ?",
                   {installation, call.caller.sessionId});
        bound = installation;
    }
    tx.commit();
    const bool ok = !isNull(rows.front()[0]) && bound == installation;
    return json{{"second_factor_ok", ok}};
}
} // namespace

void procedures::addSessionProcedures(ProcedureRegistry& registry) {
    registry.add("my_session_status", {{"p_installation_id"}, true, mySessionStatus});
}
