/*
 * Implements the test client and database helpers declared in Api.h. Every request goes through a
 * new `httplib::Client`, gets the key and a bearer token from `withAuth` (except `open`), and
 * passes through `toReply`, which throws when the connection fails. Journeys such as `signUp`,
 * `signIn` and `passSecondStep` are built from `post` and `fn`, and codes are read back from the
 * development outbox through `mail`, `lastMailTo` and `codeFromMail`. The SQLite helpers open the
 * server's database file separately for each call.
 */
#include "support/Api.h"

#include "support/ServerProcess.h"

#include <algorithm>
#include <atomic>
#include <regex>
#include <sqlite3.h>
#include <stdexcept>

using nlohmann::json;

namespace {
// Only a transport failure throws. Any HTTP status becomes a `Reply`, and a body that is not JSON
// parses without throwing into a discarded value, so `raw` stays the dependable copy.
Reply toReply(const httplib::Result& result) {
    if (!result)
        throw std::runtime_error("request failed: " + httplib::to_string(result.error()));
    Reply reply;
    reply.status = result->status;
    reply.raw = result->body;
    reply.headers = result->headers;
    reply.body = json::parse(result->body, nullptr, false);
    return reply;
}
} // namespace

// Header names are compared case-insensitively and character by character after a length check.
// The first match is returned, and an empty string means the header is absent.
std::string Reply::header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                return std::tolower(a) == std::tolower(b);
            }))
            return value;
    return {};
}

Api::Api(const ServerProcess& server) : _baseUrl(server.baseUrl()) {}

// A fresh client is made for each request, with a 30-second read timeout, so that slow endpoints
// can finish.
httplib::Client Api::client() const {
    httplib::Client c(_baseUrl);
    c.set_read_timeout(30, 0);
    return c;
}

httplib::Headers Api::withAuth(const std::string& token, httplib::Headers headers) const {
    headers.emplace("apikey", PANELWISE_ANON_KEY);
    // An empty token falls back to the anonymous key, so a request without a signed-in user still
    // carries a bearer token.
    headers.emplace("Authorization", "Bearer " + (token.empty() ? std::string(PANELWISE_ANON_KEY) : token));
    headers.emplace("X-Supabase-Api-Version", "2024-01-01");
    return headers;
}

Reply Api::get(const std::string& path, const std::string& token, httplib::Headers headers) {
    return toReply(client().Get(path, withAuth(token, std::move(headers))));
}

Reply Api::post(const std::string& path, const json& body, const std::string& token,
                httplib::Headers headers) {
    return toReply(client().Post(path, withAuth(token, std::move(headers)), body.dump(), "application/json"));
}

Reply Api::postRaw(const std::string& path, const std::string& body, const std::string& contentType,
                   const std::string& token, httplib::Headers headers) {
    return toReply(client().Post(path, withAuth(token, std::move(headers)), body, contentType.c_str()));
}

Reply Api::patch(const std::string& path, const json& body, const std::string& token,
                 httplib::Headers headers) {
    return toReply(
        client().Patch(path, withAuth(token, std::move(headers)), body.dump(), "application/json"));
}

Reply Api::put(const std::string& path, const json& body, const std::string& token) {
    return toReply(client().Put(path, withAuth(token, {}), body.dump(), "application/json"));
}

Reply Api::del(const std::string& path, const std::string& token, const std::string& body,
               httplib::Headers headers) {
    return toReply(client().Delete(path, withAuth(token, std::move(headers)), body, "application/json"));
}

Reply Api::open(const std::string& pathAndQuery) {
    // No `withAuth` here: the request goes out without the key and without Authorization.
    return toReply(client().Get(pathAndQuery));
}

std::string Api::newEmail() {
    static std::atomic<int> counter{0};
    // The process id and an atomic counter keep addresses distinct across parallel test processes
    // and across repeated calls in one process.
    return "doctor" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + "@example.org";
}

// `at` throws when the session lacks the user, the id, the email or either token. `sessionId` is
// not filled and stays empty.
TestUser Api::fromSession(const json& session, const std::string& password) {
    TestUser user;
    user.id = session.at("user").at("id");
    user.email = session.at("user").at("email");
    user.password = password;
    user.accessToken = session.at("access_token");
    user.refreshToken = session.at("refresh_token");
    return user;
}

TestUser Api::signUp(const std::string& email, const std::string& password) {
    const Reply reply =
        post("/auth/v1/signup", {{"email", email}, {"password", password}, {"data", json::object()}});
    // A server that demands email confirmation returns no `access_token`, which makes this throw,
    // so callers must start the server with confirmation off.
    if (reply.status != 200 || !reply.body.contains("access_token"))
        throw std::runtime_error("sign-up failed: " + reply.raw);
    return fromSession(reply.body, password);
}

TestUser Api::signIn(const std::string& email, const std::string& password) {
    const Reply reply =
        post("/auth/v1/token?grant_type=password", {{"email", email}, {"password", password}});
    if (reply.status != 200)
        throw std::runtime_error("sign-in failed: " + reply.raw);
    return fromSession(reply.body, password);
}

json Api::mail() {
    return toReply(client().Get("/_dev/mail.json")).body;
}

// Returns the first message in the order `mail()` lists them whose `to` equals the address.
json Api::lastMailTo(const std::string& to) {
    for (const json& m : mail())
        if (m.value("to", "") == to)
            return m;
    throw std::runtime_error("no mail to " + to);
}

std::string Api::codeFromMail(const std::string& to, std::size_t digits) {
    const std::string body = lastMailTo(to).at("body");
    std::smatch match;
    // The word boundaries require the whole run of digits to be exactly that long. With a length
    // of 6, "123456" matches but no part of "1234567" does.
    const std::regex pattern("\\b([0-9]{" + std::to_string(digits) + "})\\b");
    if (!std::regex_search(body, match, pattern))
        throw std::runtime_error("no code in mail: " + body);
    return match[1];
}

void Api::advanceClock(long seconds) {
    // This development endpoint is posted to without the key or a token, and any failure or
    // non-200 status throws.
    const auto result =
        client().Post("/_dev/clock", json{{"advance_seconds", seconds}}.dump(), "application/json");
    if (!result || result->status != 200)
        throw std::runtime_error("could not move the server's clock");
}

Reply Api::fn(const std::string& name, const json& body, const std::string& token) {
    return post("/functions/v1/" + name, body, token);
}

Reply Api::rpc(const std::string& name, const json& params, const std::string& token) {
    return post("/rest/v1/rpc/" + name, params, token);
}

// The order matters: the code has to be sent before the outbox is read, and the same access token
// is used for both steps.
void Api::passSecondStep(const TestUser& user) {
    const Reply sent = fn("otp-send", {{"purpose", "sign_in"}, {"channel", "email"}}, user.accessToken);
    if (sent.status != 200)
        throw std::runtime_error("otp-send failed: " + sent.raw);
    const Reply verified =
        fn("otp-verify", {{"purpose", "sign_in"}, {"code", codeFromMail(user.email)}}, user.accessToken);
    if (verified.status != 200)
        throw std::runtime_error("otp-verify failed: " + verified.raw);
}

namespace {
// Owns one connection per helper call and closes it when the helper returns or throws. The 5000 ms
// busy timeout makes a lock held by the running server wait rather than fail at once.
struct Db {
    sqlite3* handle = nullptr;
    explicit Db(const std::string& path) {
        if (sqlite3_open(path.c_str(), &handle) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        sqlite3_busy_timeout(handle, 5000);
    }
    ~Db() { sqlite3_close(handle); }
};
} // namespace

int countCellsEqualTo(const std::string& databasePath, const std::string& needle) {
    Db db(databasePath);
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    // Table names are collected first, and the listing statement is finalised before any table is
    // scanned.
    sqlite3_prepare_v2(db.handle, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &list, nullptr);
    while (sqlite3_step(list) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    int found = 0;
    for (const std::string& table : tables) {
        sqlite3_stmt* rows = nullptr;
        // The table name is wrapped in double quotes, so that names needing quoting still form a
        // valid statement.
        sqlite3_prepare_v2(db.handle, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &rows, nullptr);
        while (sqlite3_step(rows) == SQLITE_ROW)
            for (int i = 0; i < sqlite3_column_count(rows); ++i)
                if (sqlite3_column_type(rows, i) == SQLITE_TEXT) {
                    const std::string cell = reinterpret_cast<const char*>(sqlite3_column_text(rows, i));
                    if (cell.find(needle) != std::string::npos)
                        ++found;
                }
        sqlite3_finalize(rows);
    }
    return found;
}

void execSql(const std::string& databasePath, const std::string& sql) {
    Db db(databasePath);
    char* error = nullptr;
    // `sqlite3_exec` runs every statement in `sql`. The error text is copied before `sqlite3_free`
    // releases it.
    if (sqlite3_exec(db.handle, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "?";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}
