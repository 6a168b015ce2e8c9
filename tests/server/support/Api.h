#pragma once
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <string>

class ServerProcess;

struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string raw;
    httplib::Headers headers;
    std::string header(const std::string& name) const;
};

struct TestUser {
    std::string id;
    std::string email;
    std::string password;
    std::string accessToken;
    std::string refreshToken;
    std::string sessionId;
};

// A client of the server as the app speaks to it: the key on every request, the user's token
// when there is one, and the common journeys as one call each.
class Api {
  public:
    explicit Api(const ServerProcess& server);
    // A server started some other way, by its base address.
    explicit Api(std::string baseUrl) : _baseUrl(std::move(baseUrl)) {}

    Reply get(const std::string& path, const std::string& token = {}, httplib::Headers headers = {});
    Reply post(const std::string& path, const nlohmann::json& body, const std::string& token = {},
               httplib::Headers headers = {});
    Reply postRaw(const std::string& path, const std::string& body, const std::string& contentType,
                  const std::string& token = {}, httplib::Headers headers = {});
    Reply patch(const std::string& path, const nlohmann::json& body, const std::string& token = {},
                httplib::Headers headers = {});
    Reply put(const std::string& path, const nlohmann::json& body, const std::string& token = {});
    Reply del(const std::string& path, const std::string& token = {}, const std::string& body = {},
              httplib::Headers headers = {});
    // Without the key: what a browser sends when it opens an address from an email.
    Reply open(const std::string& pathAndQuery);

    static std::string newEmail();
    // Signs up on a server without email confirmation and returns the signed-in user.
    TestUser signUp(const std::string& email = newEmail(), const std::string& password = "correct-horse-1");
    TestUser signIn(const std::string& email, const std::string& password);
    static TestUser fromSession(const nlohmann::json& session, const std::string& password);

    nlohmann::json mail();
    // The newest message to `to`, throws when none.
    nlohmann::json lastMailTo(const std::string& to);
    // The first run of `digits` digits in the newest message to `to`.
    std::string codeFromMail(const std::string& to, std::size_t digits = 6);
    void advanceClock(long seconds);

    // Second step done: send a code, read it from the outbox, verify it.
    void passSecondStep(const TestUser& user);
    Reply fn(const std::string& name, const nlohmann::json& body, const std::string& token);
    Reply rpc(const std::string& name, const nlohmann::json& params, const std::string& token);

  private:
    httplib::Headers withAuth(const std::string& token, httplib::Headers headers) const;
    httplib::Client client() const;

    std::string _baseUrl;
};

// Every value of every row of every table that equals `needle` (for "nothing of the user is left").
int countCellsEqualTo(const std::string& databasePath, const std::string& needle);
// Runs one statement on the server's database, for seeding rows the API does not write.
void execSql(const std::string& databasePath, const std::string& sql);
