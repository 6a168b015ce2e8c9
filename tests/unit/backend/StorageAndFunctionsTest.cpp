/*
 * Tests the backend client's storage, edge-function and transport paths against the recording fake
 * server from BackendFixture. Each test registers canned replies with server.on for a method and
 * path, then drives the client through test::await. It then reads server.last() or
 * server.requests() to see what went over the wire, and checks the decoded result or the thrown
 * error. The parameterised suites take an index from GetParam and use it to pick a row from a case
 * table, so each row runs as its own test.
 */
#include "BackendFixture.h"

#include <QJsonArray>

using namespace test;

namespace {

using Storage = BackendFixture;
using Functions = BackendFixture;
using Transport = BackendFixture;

// signIn comes first so the request carries the signed-in user's bearer token, access-1, next to
// the anon key.
TEST_F(Storage, UploadSendsTheBytesWithoutOverwriting) {
    signIn();
    // The route is registered with the unescaped object path, while the request's raw target must
    // carry %20, so the fake server matches on the decoded path.
    server.on("POST", s("/storage/v1/object/cv-documents/user-1/my cv (final).pdf"),
              CannedReply::json(200, QJsonObject{{s("Id"), s("f0e1")},
                                                 {s("Key"), s("cv-documents/user-1/my cv (final).pdf")}}));
    // The body holds a zero byte, so an explicit length is passed, and the whole buffer must come
    // back unchanged in request.body.
    const QByteArray bytes("%PDF-1.7\x00\x01binary", 18);
    const QString key = test::await(client->storage(s("cv-documents"))
                                        .upload(s("user-1/my cv (final).pdf"), bytes, s("application/pdf")));
    // The result is the Key field of the reply, prefixed with the bucket, not the bucket-relative
    // path that was passed in.
    EXPECT_EQ(key, s("cv-documents/user-1/my cv (final).pdf"));
    const RecordedRequest& request = server.last();
    // Only the prefix is checked, which is enough to prove that the spaces were percent-encoded
    // rather than sent raw.
    EXPECT_TRUE(request.rawTarget.startsWith("/storage/v1/object/cv-documents/user-1/my%20cv%20"));
    EXPECT_EQ(request.body, bytes);
    EXPECT_EQ(request.header("content-type"), "application/pdf");
    EXPECT_EQ(request.header("cache-control"), "max-age=3600");
    // x-upsert false is what keeps an upload from replacing an existing object, and cache-control
    // carries a default max-age of 3600.
    EXPECT_EQ(request.header("x-upsert"), "false");
    EXPECT_EQ(request.header("authorization"), "Bearer access-1");
    EXPECT_EQ(request.header("apikey"), kAnonKey);
}

// Characters that mean something in a URL are escaped within a segment, while paths that are
// malformed or could leave their folder are refused on the client.
TEST_F(Storage, ASegmentCannotEscapeItsFolder) {
    server.on("POST", s("/storage/v1/object/b/a?b#c/d"),
              CannedReply::json(200, QJsonObject{{s("Key"), s("b/a?b#c/d")}}));
    test::await(client->storage(s("b")).upload(s("a?b#c/d"), "x", s("text/plain")));
    // '?' becomes %3F and '#' becomes %23 while '/' stays a separator, so the name can't be cut
    // short into a query or fragment.
    EXPECT_TRUE(server.last().rawTarget.startsWith("/storage/v1/object/b/a%3Fb%23c/d"));
    // These cover parent traversal, an empty segment, a dot segment, an empty path and a leading
    // slash; each must throw StorageError.
    for (const char* bad : {"../other-user/cv.pdf", "a//b", "a/./b", "", "/abs"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(test::await(client->storage(s("b")).upload(s(bad), "x", s("text/plain"))), StorageError);
    }
    // Only the valid upload reached the server, which shows every rejected path failed before a
    // request was sent.
    EXPECT_EQ(server.requests().size(), 1);
}

// remove sends DELETE to the bucket root with a JSON body of {"prefixes": [...]} and returns the
// server's array as it stands. A path the server doesn't report is not an error; it only makes the
// result shorter, here 1 entry for 2 paths.
TEST_F(Storage, RemoveSendsThePrefixes) {
    server.on("DELETE", s("/storage/v1/object/job-documents"),
              CannedReply::json(200, QJsonArray{QJsonObject{{s("name"), s("u/a.pdf")}}}));
    const QJsonArray removed =
        test::await(client->storage(s("job-documents")).remove({s("u/a.pdf"), s("u/missing.pdf")}));
    EXPECT_EQ(removed.size(), 1);
    EXPECT_EQ(server.last().json(),
              QJsonObject({{s("prefixes"), QJsonArray{s("u/a.pdf"), s("u/missing.pdf")}}}));
}

// The reply holds a relative signedURL that starts with /object/..., and the client prefixes the
// base URL and /storage/v1 to make a full address. The expiry argument goes out unchanged as
// expiresIn.
TEST_F(Storage, SignedUrlIsAFullAddress) {
    server.on("POST", s("/storage/v1/object/sign/cv-documents/u/cv.pdf"),
              CannedReply::json(
                  200, QJsonObject{{s("signedURL"), s("/object/sign/cv-documents/u/cv.pdf?token=abc")}}));
    const QString address =
        test::await(client->storage(s("cv-documents")).createSignedUrl(s("u/cv.pdf"), 60));
    EXPECT_EQ(address,
              server.baseUrl().toString() + s("/storage/v1/object/sign/cv-documents/u/cv.pdf?token=abc"));
    EXPECT_EQ(server.last().json(), QJsonObject({{s("expiresIn"), 60}}));
}

// status is the HTTP status of the canned reply; statusCode, code and message are the fields that
// StorageError must decode from the body.
struct StorageErrorCase {
    const char* name;
    int status;
    QJsonObject body;
    const char* statusCode;
    const char* code;
    const char* message;
};

class StorageErrors : public BackendFixture, public ::testing::WithParamInterface<int> {};

// The HTTP status stays 400 in every case while statusCode comes from the body. In the legacy case
// the numeric 404 is decoded to the string "404", and with no code field the error field fills
// code.
std::vector<StorageErrorCase> storageErrorCases() {
    return {
        {"duplicate", 400,
         QJsonObject{{s("statusCode"), s("409")},
                     {s("code"), s("KeyAlreadyExists")},
                     {s("error"), s("Duplicate")},
                     {s("message"), s("The resource already exists")}},
         "409", "KeyAlreadyExists", "The resource already exists"},
        {"access", 400,
         QJsonObject{{s("statusCode"), s("403")},
                     {s("code"), s("AccessDenied")},
                     {s("error"), s("Unauthorized")},
                     {s("message"), s("new row violates row-level security policy")}},
         "403", "AccessDenied", "new row violates row-level security policy"},
        {"legacy body without code", 400,
         QJsonObject{
             {s("statusCode"), 404}, {s("error"), s("not_found")}, {s("message"), s("Object not found")}},
         "404", "not_found", "Object not found"},
    };
}

TEST_P(StorageErrors, AreDecodedFromTheBody) {
    const StorageErrorCase c = storageErrorCases().at(GetParam());
    SCOPED_TRACE(c.name);
    server.on("POST", s("/storage/v1/object/b/x.pdf"), CannedReply::json(c.status, c.body));
    try {
        test::await(client->storage(s("b")).upload(s("x.pdf"), "x", s("application/pdf")));
        // This line is reached only if the upload resolves, which would mean the error reply was
        // taken as success.
        FAIL() << "no error";
    } catch (const StorageError& error) {
        EXPECT_EQ(error.status, c.status);
        EXPECT_EQ(error.statusCode, s(c.statusCode));
        EXPECT_EQ(error.code, s(c.code));
        EXPECT_EQ(error.message, s(c.message));
    }
}

// Range(0, n) yields the indices 0 to n-1, one test per row; the case table is rebuilt each time
// it is read.
INSTANTIATE_TEST_SUITE_P(Storage, StorageErrors,
                         ::testing::Range(0, static_cast<int>(storageErrorCases().size())));

// invokeFunction posts the JSON body to /functions/v1/<name> with the user's token, a JSON content
// type and the anon key, and returns the decoded reply.
TEST_F(Functions, PostJsonWithTheUsersToken) {
    signIn();
    server.on("POST", s("/functions/v1/otp-send"),
              CannedReply::json(200, QJsonObject{{s("to"), s("d***@example.org")}, {s("resend_after"), 60}}));
    const QJsonObject body{{s("purpose"), s("sign_in")}, {s("channel"), s("email")}};
    const QJsonValue reply = test::await(client->invokeFunction(s("otp-send"), body));
    EXPECT_EQ(reply.toObject().value(s("resend_after")).toInt(), 60);
    EXPECT_EQ(server.last().json(), body);
    EXPECT_EQ(server.last().header("authorization"), "Bearer access-1");
    EXPECT_EQ(server.last().header("content-type"), "application/json");
    EXPECT_EQ(server.last().header("apikey"), kAnonKey);
}

// The four replies on one route are served in the order they were registered, one per call. A JSON
// reply becomes the parsed value, text becomes a string and an empty 204 becomes null. A body
// declared as JSON that fails to parse throws TransportError instead of falling back to text, even
// when the content type carries a charset parameter.
TEST_F(Functions, SuccessIsDecodedByContentType) {
    server.on("POST", s("/functions/v1/f"), CannedReply::json(200, QJsonArray{1, 2}));
    server.on("POST", s("/functions/v1/f"), CannedReply::text(200, "plain words"));
    server.on("POST", s("/functions/v1/f"), CannedReply::empty(204));
    server.on("POST", s("/functions/v1/f"),
              CannedReply::text(200, "{oops", "application/json; charset=utf-8"));
    EXPECT_EQ(test::await(client->invokeFunction(s("f"), {})), QJsonValue(QJsonArray{1, 2}));
    EXPECT_EQ(test::await(client->invokeFunction(s("f"), {})), QJsonValue(s("plain words")));
    EXPECT_TRUE(test::await(client->invokeFunction(s("f"), {})).isNull());
    EXPECT_THROW(test::await(client->invokeFunction(s("f"), {})), TransportError);
}

// reply is served as it stands; status, details and relay are what the resulting FunctionError
// must carry.
struct FunctionErrorCase {
    const char* name;
    CannedReply reply;
    int status;
    QJsonValue details;
    bool relay;
};

class FunctionErrors : public BackendFixture, public ::testing::WithParamInterface<int> {};

// details holds the parsed body for JSON, the string for text and null for an empty body. relay
// comes from the x-relay-error header, matched whatever its case. A relay header turns even a 200
// reply into a FunctionError.
std::vector<FunctionErrorCase> functionErrorCases() {
    const QJsonObject rule{{s("error"), s("cooldown")}, {s("retry_after"), 42}};
    return {
        {"rule as JSON", CannedReply::json(429, rule), 429, rule, false},
        {"text body", CannedReply::text(500, "Internal failure"), 500, QJsonValue(s("Internal failure")),
         false},
        {"relay failure", CannedReply::text(502, "relay down").withHeader("x-relay-error", "true"), 502,
         QJsonValue(s("relay down")), true},
        {"empty body", CannedReply::empty(404), 404, QJsonValue(QJsonValue::Null), false},
        {"relay failure with a success status",
         CannedReply::json(200, QJsonObject{}).withHeader("X-Relay-Error", "true"), 200, QJsonObject{}, true},
    };
}

TEST_P(FunctionErrors, CarryStatusDetailsAndRelay) {
    const FunctionErrorCase c = functionErrorCases().at(GetParam());
    SCOPED_TRACE(c.name);
    server.on("POST", s("/functions/v1/otp-send"), c.reply);
    try {
        test::await(client->invokeFunction(s("otp-send"), {}));
        FAIL() << "no error";
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.status, c.status);
        EXPECT_EQ(error.details, c.details);
        EXPECT_EQ(error.relay, c.relay);
    }
}

INSTANTIATE_TEST_SUITE_P(Functions, FunctionErrors,
                         ::testing::Range(0, static_cast<int>(functionErrorCases().size())));

// Every service, from password sign-in and table reads to rpc, storage and functions, must report
// a refused connection as TransportError.
TEST_F(Transport, AFailedConnectionIsATransportErrorForEveryService) {
    BackendSettings unreachable = settings();
    {
        RecordingServer closed; // bound, then gone: nothing listens on its port any more
        unreachable.baseUrl = closed.baseUrl();
    }
    // The offline client shares the fixture's store and clock and differs only in its base URL.
    BackendClient offline(unreachable, &store, clock);
    EXPECT_THROW(test::await(offline.signInWithPassword(s("a@b.org"), s("pw"))), TransportError);
    EXPECT_THROW(test::await(offline.from(s("t")).list()), TransportError);
    EXPECT_THROW(test::await(offline.rpc(s("f"), {})), TransportError);
    EXPECT_THROW(test::await(offline.storage(s("b")).upload(s("x"), "x", s("text/plain"))), TransportError);
    EXPECT_THROW(test::await(offline.invokeFunction(s("f"), {})), TransportError);
}

// A held reply never answers. With the timeout cut to 150 ms the await must throw TransportError
// instead of hanging.
TEST_F(Transport, ASilentServerTimesOut) {
    client->setRequestTimeout(std::chrono::milliseconds(150));
    server.on("POST", s("/functions/v1/slow"), CannedReply::held());
    EXPECT_THROW(test::await(client->invokeFunction(s("slow"), {})), TransportError);
}

// A 302 whose Location points at another host must fail with TransportError, and the server must
// see exactly one request, so the redirect was not followed.
TEST_F(Transport, ARedirectIsNotFollowed) {
    server.on("GET", s("/rest/v1/t"),
              CannedReply::empty(302).withHeader("Location", "http://example.invalid/steal"));
    EXPECT_THROW(test::await(client->from(s("t")).list()), TransportError);
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
