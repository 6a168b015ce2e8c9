/*
 * Exercises the storage endpoints end to end against a shared server: uploading into per-user
 * folders, signing a download address and fetching it without a key, the upload rules, the
 * no-overwrite rule, and how removal reports its results. Each test signs up two fresh users
 * through `Api`, uploads as one of them, and then checks the status and body of the server's
 * replies. Storage failures are checked through `expectStorageError`, which expects HTTP 400 with
 * the specific status carried as a string in the body.
 */
#include "support/Api.h"
#include "support/SharedServerTest.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {
const std::string kPdf = "application/pdf";

class StorageTest : public SharedServerTest<StorageTest> {
  public:
    // Email confirmation is switched off so that `signUp` gets a session straight back and the
    // tests have tokens without reading any mail.
    static std::vector<std::string> serverArgs() { return {"--confirm-email", "off"}; }

  protected:
    // Members are initialised in declaration order, so `api` must stay above `alice` and `bob`,
    // which are signed up through it for every test.
    Api api{server()};
    TestUser alice = api.signUp();
    TestUser bob = api.signUp();

    // Uploads are sent with `x-upsert` set to false, and the bucket defaults to "cv-documents", so
    // a call without a bucket writes into the CV bucket.
    Reply upload(const TestUser& user, const std::string& path, const std::string& bytes = "%PDF-1.7 test",
                 const std::string& type = kPdf, const std::string& bucket = "cv-documents") {
        return api.postRaw("/storage/v1/object/" + bucket + "/" + path, bytes, type, user.accessToken,
                           {{"x-upsert", "false"}, {"cache-control", "max-age=3600"}});
    }
};

// Storage errors arrive as HTTP 400 even when they stand for a 403, 404, 409, 413 or 415, so the
// real code is compared as the string in `statusCode`.
void expectStorageError(const Reply& reply, const std::string& statusCode, const std::string& code) {
    EXPECT_EQ(reply.status, 400) << reply.raw;
    EXPECT_EQ(reply.body.value("statusCode", ""), statusCode) << reply.raw;
    EXPECT_EQ(reply.body.value("code", ""), code) << reply.raw;
    EXPECT_TRUE(reply.body.contains("error") && reply.body.contains("message"));
}
} // namespace

TEST_F(StorageTest, UploadSignAndFetch) {
    const std::string path = alice.id + "/cv.pdf";
    const Reply stored = upload(alice, path, "%PDF-1.7 alice");
    ASSERT_EQ(stored.status, 200) << stored.raw;
    EXPECT_EQ(stored.body["Key"], "cv-documents/" + path);
    // The `Id` is checked only by its length of 36 characters, not by its content.
    EXPECT_EQ(stored.body["Id"].get<std::string>().size(), 36u);

    const Reply signed_ =
        api.post("/storage/v1/object/sign/cv-documents/" + path, {{"expiresIn", 60}}, alice.accessToken);
    ASSERT_EQ(signed_.status, 200) << signed_.raw;
    // `signedURL` comes back relative to "/storage/v1", so that prefix is added before the address
    // is opened.
    const std::string url = "/storage/v1" + signed_.body["signedURL"].get<std::string>();
    // `open` sends neither the key nor a token, so the signed address alone must grant access.
    const Reply fetched = api.open(url);
    EXPECT_EQ(fetched.status, 200);
    EXPECT_EQ(fetched.raw, "%PDF-1.7 alice");
    EXPECT_EQ(fetched.header("Content-Type"), kPdf);

    std::string tampered = url;
    // Changes the second-to-last character to one that always differs: 'A' becomes 'B', and any
    // other character becomes 'A'.
    tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
    expectStorageError(api.open(tampered), "400", "InvalidJWT");
    // Moving the server clock 61 seconds passes the 60-second `expiresIn`, so the untouched
    // address must now fail the same way as the tampered one.
    api.advanceClock(61);
    expectStorageError(api.open(url), "400", "InvalidJWT");
}

TEST_F(StorageTest, UploadRulesTable) {
    struct Case {
        std::string path;
        std::string type;
        std::size_t size;
        std::string statusCode;
        std::string code;
    };
    // The size limit is 10 * 1024 * 1024 = 10485760 bytes. One byte more fails with 413, while
    // exactly this many passes below.
    const std::size_t limit = 10 * 1024 * 1024;
    // The paths in turn cover another user's folder, an encoded ".." segment, an empty segment, a
    // type that is not allowed, and a body one byte over the limit.
    const Case cases[] = {
        {bob.id + "/theirs.pdf", kPdf, 10, "403", "AccessDenied"},
        {alice.id + "/%2e%2e/" + bob.id + "/x.pdf", kPdf, 10, "400", "InvalidKey"},
        {alice.id + "//x.pdf", kPdf, 10, "400", "InvalidKey"},
        {alice.id + "/photo.png", "image/png", 10, "415", "InvalidMimeType"},
        {alice.id + "/huge.pdf", kPdf, limit + 1, "413", "EntityTooLarge"},
    };
    for (const Case& c : cases)
        expectStorageError(upload(alice, c.path, std::string(c.size, 'x'), c.type), c.statusCode, c.code);
    // A Word document of exactly the limit is accepted, so the allowed types go beyond PDF and the
    // limit is inclusive.
    EXPECT_EQ(upload(alice, alice.id + "/limit.docx", std::string(limit, 'x'),
                     "application/vnd.openxmlformats-officedocument.wordprocessingml.document")
                  .status,
              200);
    expectStorageError(upload(alice, alice.id + "/x.pdf", "x", kPdf, "avatars"), "404", "NoSuchBucket");
}

TEST_F(StorageTest, ObjectsAreNeverOverwritten) {
    const std::string path = alice.id + "/once.pdf";
    ASSERT_EQ(upload(alice, path, "first").status, 200);
    // Asking for upsert explicitly still gets 409, and the signed fetch below still returns
    // "first".
    const Reply again = api.postRaw("/storage/v1/object/cv-documents/" + path, "second", kPdf,
                                    alice.accessToken, {{"x-upsert", "true"}});
    expectStorageError(again, "409", "KeyAlreadyExists");
    const Reply signed_ =
        api.post("/storage/v1/object/sign/cv-documents/" + path, {{"expiresIn", 60}}, alice.accessToken);
    EXPECT_EQ(api.open("/storage/v1" + signed_.body["signedURL"].get<std::string>()).raw, "first");
}

TEST_F(StorageTest, AnotherUserCannotSignOrRemove) {
    const std::string path = alice.id + "/mine.pdf";
    ASSERT_EQ(upload(alice, path, "mine", kPdf, "job-documents").status, 200);
    expectStorageError(
        api.post("/storage/v1/object/sign/job-documents/" + path, {{"expiresIn", 60}}, bob.accessToken),
        "403", "AccessDenied");
    // With no token the request carries the anonymous key as its bearer token, and it is refused
    // like Bob's.
    expectStorageError(api.post("/storage/v1/object/sign/job-documents/" + path, {{"expiresIn", 60}}), "403",
                       "AccessDenied");
    const Reply bobRemoves =
        api.del("/storage/v1/object/job-documents", bob.accessToken, json{{"prefixes", {path}}}.dump());
    // Bob's removal of an object he does not own is answered with 200 and an empty list, not with
    // an error, and Alice can still sign the object afterwards.
    EXPECT_EQ(bobRemoves.status, 200);
    EXPECT_EQ(bobRemoves.body, json::array());
    EXPECT_EQ(
        api.post("/storage/v1/object/sign/job-documents/" + path, {{"expiresIn", 60}}, alice.accessToken)
            .status,
        200);
}

TEST_F(StorageTest, RemoveListsWhatWentAndLeavesOutWhatWasMissing) {
    const std::string path = alice.id + "/gone.pdf";
    ASSERT_EQ(upload(alice, path).status, 200);
    const Reply removed = api.del("/storage/v1/object/cv-documents", alice.accessToken,
                                  json{{"prefixes", {path, alice.id + "/never.pdf"}}}.dump());
    ASSERT_EQ(removed.status, 200) << removed.raw;
    // Only the object that existed is listed, and the path that was never uploaded is left out.
    ASSERT_EQ(removed.body.size(), 1u);
    EXPECT_EQ(removed.body[0]["name"], path);
    expectStorageError(
        api.post("/storage/v1/object/sign/cv-documents/" + path, {{"expiresIn", 60}}, alice.accessToken),
        "404", "NoSuchKey");
    // After removal the same path can be written again, unlike the overwrite refused in
    // `ObjectsAreNeverOverwritten`.
    EXPECT_EQ(upload(alice, path, "again").status, 200);
}
