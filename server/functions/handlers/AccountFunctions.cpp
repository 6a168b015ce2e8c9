#include "core/ApiError.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "functions/FunctionRegistry.h"
#include "functions/handlers/FunctionList.h"
#include "storage/StorageService.h"

using nlohmann::json;

namespace {
// Deletes the account for good: every row hangs off the user and goes with it; the stored
// files are removed after the rows, so a failure never leaves rows pointing at missing files.
json deleteAccount(FunctionCall& call) {
    if (call.body.value("confirm", json()) != json("DELETE"))
        throw ApiError::function(400, "confirm_required");
    Database& db = call.db;
    std::vector<std::string> files;
    {
        Transaction tx(db);
        for (const SqlRow& r :
             db.query("SELECT id FROM storage_objects WHERE owner_id = ?", {call.caller.userId}))
            files.push_back(textOf(r[0]));
        db.execute("DELETE FROM users WHERE id = ?", {call.caller.userId});
        tx.commit();
    }
    call.storage.removeFiles(files);
    return json{{"deleted", true}};
}
} // namespace

void functions::addAccountFunctions(FunctionRegistry& registry) {
    registry.add("delete-account", {deleteAccount});
}
