#include "auth/UserJson.h"

#include "core/Crypto.h"
#include "db/Database.h"

#include <stdexcept>

using nlohmann::json;

namespace {
json base(const std::string& id, const std::string& email) {
    return json{{"id", id},
                {"aud", "authenticated"},
                {"role", "authenticated"},
                {"email", email},
                {"phone", ""},
                {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}}},
                {"user_metadata", json::object()},
                {"identities", json::array()},
                {"is_anonymous", false}};
}

void setIfPresent(json& out, const char* key, const SqlValue& value) {
    if (!isNull(value))
        out[key] = textOf(value);
}
} // namespace

json userjson::load(Database& db, const std::string& userId) {
    const auto rows =
        db.query("SELECT id, email, email_confirmed_at, confirmation_sent_at, recovery_sent_at, "
                 "last_sign_in_at, created_at, updated_at FROM users WHERE id = ?",
                 {userId});
    if (rows.empty())
        throw std::out_of_range("no such user");
    const SqlRow& r = rows.front();
    json user = base(textOf(r[0]), textOf(r[1]));
    setIfPresent(user, "email_confirmed_at", r[2]);
    setIfPresent(user, "confirmed_at", r[2]);
    setIfPresent(user, "confirmation_sent_at", r[3]);
    setIfPresent(user, "recovery_sent_at", r[4]);
    setIfPresent(user, "last_sign_in_at", r[5]);
    user["created_at"] = textOf(r[6]);
    user["updated_at"] = textOf(r[7]);
    const std::string id = textOf(r[0]);
    user["identities"] = json::array(
        {json{{"identity_id", id},
              {"id", id},
              {"user_id", id},
              {"provider", "email"},
              {"identity_data", {{"sub", id}, {"email", textOf(r[1])}, {"email_verified", !isNull(r[2])}}},
              {"created_at", textOf(r[6])},
              {"updated_at", textOf(r[7])}}});
    return user;
}

json userjson::decoy(const std::string& email, const std::string& now) {
    json user = base(crypto::newUuid(), email);
    user["confirmation_sent_at"] = now;
    user["created_at"] = now;
    user["updated_at"] = now;
    return user;
}
