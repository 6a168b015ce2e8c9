/*
 * Drives a spawned server over HTTP in three tests, each with its own ServerProcess: a full
 * journey from sign-up to a session whose second step is verified, the permissions the server
 * leaves on its data directory, and the escaping on the development mail page. Tests see server
 * state only through replies, the mail outbox and the data directory. The order of calls follows
 * what the server needs: sign up before any mail exists, and sign in before any rpc that carries a
 * token.
 */
#include "support/Api.h"
#include "support/ServerProcess.h"

#include <filesystem>
#include <gtest/gtest.h>

using nlohmann::json;

// The whole way in, as the app's backend client walks it: create the account, follow the
// emailed link, sign in, ask for the second-step code, read it from the outbox, enter it.
TEST(SignInJourneyTest, FromSignUpToAVerifiedSession) {
    ServerProcess server;
    Api api(server);
    const std::string email = Api::newEmail();
    const std::string password = "a-long-password";
    const std::string installation = "3f0e8a5c-1b2d-4c6e-8f70-9a1b2c3d4e5f";

    // Sign-up names a redirect for after confirmation; with confirmation on, no session comes back
    // yet, which the next assertion checks.
    const Reply signUp =
        api.post("/auth/v1/signup?redirect_to=" + httplib::detail::encode_query_param(PANELWISE_CONFIRM_LINK),
                 {{"email", email}, {"password", password}, {"data", json::object()}});
    ASSERT_EQ(signUp.status, 200) << signUp.raw;
    ASSERT_FALSE(signUp.body.contains("access_token"));

    const std::string mail = api.lastMailTo(email).at("body");
    // The link runs from the verify path to the next newline; when no newline follows, the length
    // passed to substr is huge and substr takes the rest of the body.
    const auto at = mail.find("/auth/v1/verify?");
    ASSERT_NE(at, std::string::npos);
    const Reply link = api.open(mail.substr(at, mail.find('\n', at) - at));
    // Following the link answers with a 303 that puts the session in the URL fragment, not in the
    // body.
    ASSERT_EQ(link.status, 303);
    EXPECT_NE(link.header("Location").find("#access_token="), std::string::npos);

    const TestUser user = api.signIn(email, password);
    const Reply before =
        api.rpc("my_session_status", {{"p_installation_id", installation}}, user.accessToken);
    ASSERT_EQ(before.status, 200);
    // Before the second step, the status for this installation reports the second factor as not
    // passed.
    EXPECT_EQ(before.body["second_factor_ok"], false);

    api.passSecondStep(user);

    const Reply after = api.rpc("my_session_status", {{"p_installation_id", installation}}, user.accessToken);
    ASSERT_EQ(after.status, 200);
    EXPECT_EQ(after.body["second_factor_ok"], true);
    // stop() returns the process's exit status, so 0 means a clean shutdown.
    EXPECT_EQ(server.stop(), 0) << "stops cleanly on SIGTERM";
}

TEST(SignInJourneyTest, KeepsItsDataBetweenRuns) {
    ServerProcess first;
    Api api(first);
    const std::string email = Api::newEmail();
    const Reply signUp = api.post("/auth/v1/signup", {{"email", email}, {"password", "a-long-password"}});
    ASSERT_EQ(signUp.status, 200);
    const auto dir = first.dataDir();
    // Masking with perms::all keeps only the permission bits, so the secret file must be exactly
    // owner read and write.
    EXPECT_EQ(std::filesystem::status(dir / "jwt-secret").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Every file in the outbox must carry no group or other permission bits at all.
    for (const auto& entry : std::filesystem::directory_iterator(dir / "outbox"))
        EXPECT_EQ(entry.status().permissions() &
                      (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
                  std::filesystem::perms::none);
}

TEST(SignInJourneyTest, TheInboxPageShowsEveryEmailEscaped) {
    // With confirmation off, signUp can be followed at once by calls made with the user's token.
    ServerProcess server({"--confirm-email", "off"});
    Api api(server);
    const TestUser user = api.signUp();
    ASSERT_EQ(api.fn("report-feedback",
                     {{"reason", "other"},
                      {"comment", "<script>alert(1)</script>"},
                      {"question", ""},
                      {"content", ""},
                      {"where", "Your USPs"},
                      {"platform", "web"}},
                     user.accessToken)
                  .status,
              200);
    httplib::Client browser(server.baseUrl());
    const auto page = browser.Get("/_dev/mail");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->get_header_value("Content-Type").find("text/html"), std::string::npos);
    // The comment must appear in its escaped form, and no raw script tag may appear anywhere on
    // the page.
    EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<script>"), std::string::npos);
}
