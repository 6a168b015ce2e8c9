/*
 * Checks how the chains built from BackendClient::from turn into REST requests and results.
 * Table-driven BuilderShapes cases each run one chain against the recording server. Each case then
 * compares the method, the decoded path, the decoded query pairs in order, and the headers sent
 * while signed out. Other tests cover the shapes of list, single, maybeSingle, insert, update and
 * remove. They also cover how error bodies from tables and procedures are decoded into
 * DataApiError, and why non-JSON answers become TransportError. A compile-time check keeps string
 * literals out of filter values.
 */
#include "BackendFixture.h"

#include <QJsonArray>
#include <functional>

using namespace test;

namespace {

using Pairs = QList<std::pair<QString, QString>>;

// query holds the expected decoded pairs; the comparison is exact, so their order matters and no
// extra parameter may appear.
struct BuilderCase {
    const char* name;
    std::function<QCoro::Task<void>(BackendClient&)> run;
    QByteArray method;
    const char* path;
    Pairs query;
};

// Adapts a Task<QJsonArray> to Task<void> so every case fits one std::function type. The rows are
// discarded, but any exception still propagates through co_await.
QCoro::Task<void> drop(QCoro::Task<QJsonArray> task) {
    co_await std::move(task);
}

// The vector is rebuilt on each call: once for the instantiation size, and again inside each test
// by index. Its order must therefore stay fixed.
std::vector<BuilderCase> builderCases() {
    // The first case shows that the spaces after commas in a select list are expected to be
    // removed: "code, label" becomes "code,label".
    return {
        {"columns",
         [](BackendClient& c) { return drop(c.from(s("specialties")).select(s("code, label")).list()); },
         "GET",
         "/rest/v1/specialties",
         {{s("select"), s("code,label")}}},
        {"embedded resource passes through",
         [](BackendClient& c) {
             // An embedded resource in parentheses is expected to pass through unchanged apart
             // from the space removal.
             return drop(
                 c.from(s("questions")).select(s("id, personalised_model_answers(answer_text)")).list());
         },
         "GET",
         "/rest/v1/questions",
         {{s("select"), s("id,personalised_model_answers(answer_text)")}}},
        {"inner embed with a filter on it",
         [](BackendClient& c) {
             // A filter on an embedded column uses the dotted column name as the query key, and an
             // int value gives "eq.3".
             return drop(c.from(s("interview_topics"))
                             .select(s("id,interview_categories!inner(number)"))
                             .eq(s("interview_categories.number"), 3)
                             .list());
         },
         "GET",
         "/rest/v1/interview_topics",
         {{s("select"), s("id,interview_categories!inner(number)")},
          {s("interview_categories.number"), s("eq.3")}}},
        {"eq, neq, is null, order and limit",
         [](BackendClient& c) {
             // The two order calls are expected to merge into one order parameter, ascending by
             // default and desc for false. A bool gives "eq.true", isNull gives "is.null", and
             // limit gives its number as text.
             return drop(c.from(s("candidate_usps"))
                             .select(s("*"))
                             .eq(s("user_id"), s("u-1"))
                             .neq(s("status"), s("archived"))
                             .eq(s("confirmed"), true)
                             .isNull(s("deleted_at"))
                             .order(s("priority"))
                             .order(s("created_at"), false)
                             .limit(20)
                             .list());
         },
         "GET",
         "/rest/v1/candidate_usps",
         {{s("select"), s("*")},
          {s("user_id"), s("eq.u-1")},
          {s("status"), s("neq.archived")},
          {s("confirmed"), s("eq.true")},
          {s("deleted_at"), s("is.null")},
          {s("order"), s("priority.asc,created_at.desc")},
          {s("limit"), s("20")}}},
        {"in with values that need quotes",
         [](BackendClient& c) {
             // Values with commas, parentheses, quotes or backslashes are expected to be wrapped
             // in double quotes, with inner quotes and backslashes escaped by a backslash. "plain"
             // stays bare, so the decoded value reads in.(plain,"a,b","(x)","say
             // \"hi\"","back\\slash").
             return drop(
                 c.from(s("t"))
                     .in(s("code"), {s("plain"), s("a,b"), s("(x)"), s("say \"hi\""), s("back\\slash")})
                     .list());
         },
         "GET",
         "/rest/v1/t",
         {{s("code"), s("in.(plain,\"a,b\",\"(x)\",\"say \\\"hi\\\"\",\"back\\\\slash\")")}}},
        {"a value cannot add a parameter",
         [](BackendClient& c) {
             // The server splits the raw query on & and = before decoding. This value therefore
             // arrives intact only if the client percent-encodes &, #, +, % and ?. For example,
             // "%20" must stay literal and "+" must not become a space.
             return drop(c.from(s("t")).eq(s("name"), s("x&limit=1000#frag+%20?")).list());
         },
         "GET",
         "/rest/v1/t",
         {{s("name"), s("eq.x&limit=1000#frag+%20?")}}},
        {"a column cannot add a parameter either",
         [](BackendClient& c) { return drop(c.from(s("t")).eq(s("a=eq.1&b"), 1).list()); },
         "GET",
         "/rest/v1/t",
         {{s("a=eq.1&b"), s("eq.1")}}},
        {"null equality is an is-null test",
         [](BackendClient& c) {
             // An explicit JSON null passed to eq is expected to become an is.null test rather
             // than "eq.null".
             return drop(c.from(s("t")).eq(s("cv_id"), QJsonValue(QJsonValue::Null)).list());
         },
         "GET",
         "/rest/v1/t",
         {{s("cv_id"), s("is.null")}}},
        {"insert",
         [](BackendClient& c) {
             // An insert without select is expected to send no query parameters at all.
             return drop(c.from(s("candidate_usps")).insert(QJsonObject{{s("title"), s("Leader")}}));
         },
         "POST",
         "/rest/v1/candidate_usps",
         {}},
        {"insert reading back chosen columns",
         [](BackendClient& c) {
             // select on an insert adds the select parameter; the body here is an array holding
             // one empty object.
             return drop(
                 c.from(s("candidate_usps")).select(s("id, title")).insert(QJsonArray{QJsonObject{}}));
         },
         "POST",
         "/rest/v1/candidate_usps",
         {{s("select"), s("id,title")}}},
        {"update with filters",
         [](BackendClient& c) {
             // Filters on an update go into the query, while the changed fields go in the body.
             return drop(
                 c.from(s("profiles")).eq(s("id"), s("u-1")).update(QJsonObject{{s("accent"), s("en-GB")}}));
         },
         "PATCH",
         "/rest/v1/profiles",
         {{s("id"), s("eq.u-1")}}},
        {"delete with filters",
         [](BackendClient& c) { return drop(c.from(s("candidate_usps")).eq(s("id"), 7).remove()); },
         "DELETE",
         "/rest/v1/candidate_usps",
         {{s("id"), s("eq.7")}}},
        {"an odd table name stays one path segment",
         [](BackendClient& c) { return drop(c.from(s("../auth/v1/user?x=1")).list()); },
         "GET",
         "/rest/v1/../auth/v1/user?x=1",
         {}},
    };
}

// The parameter is an index into builderCases().
class BuilderShapes : public BackendFixture, public ::testing::WithParamInterface<int> {};

TEST_P(BuilderShapes, SendTheExpectedRequest) {
    // Copied by value because builderCases() returns a temporary.
    const BuilderCase c = builderCases().at(GetParam());
    SCOPED_TRACE(c.name);
    // POST cases answer 201 and the others 200, each with an empty array, so every chain can
    // complete.
    server.on(c.method, s(c.path), CannedReply::json(c.method == "POST" ? 201 : 200, QJsonArray{}));
    test::await(c.run(*client));
    // ASSERT rather than EXPECT, so last() is never called on an empty list.
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& request = server.last();
    EXPECT_EQ(request.method, c.method);
    // The path is compared decoded. The odd-table-name case therefore expects "../" and "?" to
    // reach the server encoded inside the path, not resolved away and not starting a query.
    EXPECT_EQ(request.path, s(c.path));
    EXPECT_EQ(request.query, c.query);
    // No sign-in happened, so the anon key serves as both apikey and bearer, and the API version
    // header must be absent.
    EXPECT_EQ(request.header("apikey"), kAnonKey);
    EXPECT_EQ(request.header("authorization"), QByteArray("Bearer ") + kAnonKey);
    EXPECT_EQ(request.header("x-client-info"), "panelwise-desktop/1.0.0");
    EXPECT_TRUE(request.header("x-supabase-api-version").isEmpty());
}

// builderCases() is evaluated when the suite is registered, to size the index range.
INSTANTIATE_TEST_SUITE_P(DataApi, BuilderShapes,
                         ::testing::Range(0, static_cast<int>(builderCases().size())));

using DataApi = BackendFixture;

// After signIn, the bearer becomes the user's access token while apikey stays the anon key.
TEST_F(DataApi, ListReturnsTheRowsWithTheUsersToken) {
    signIn();
    const QJsonArray rows{QJsonObject{{s("id"), 1}}, QJsonObject{{s("id"), 2}}};
    server.on("GET", s("/rest/v1/t"), CannedReply::json(200, rows));
    EXPECT_EQ(test::await(client->from(s("t")).list()), rows);
    EXPECT_EQ(server.last().header("authorization"), "Bearer access-1");
    EXPECT_EQ(server.last().header("apikey"), kAnonKey);
}

TEST_F(DataApi, SingleAsksForOneObject) {
    server.on("GET", s("/rest/v1/t"), CannedReply::json(200, QJsonObject{{s("id"), 1}}));
    EXPECT_EQ(test::await(client->from(s("t")).eq(s("id"), 1).single()), QJsonObject({{s("id"), 1}}));
    // single is expected to ask the server for one object through the Accept header.
    EXPECT_EQ(server.last().header("accept"), "application/vnd.pgrst.object+json");
}

// A null hint in the error body is expected to surface as an empty string.
TEST_F(DataApi, SingleWithoutExactlyOneRowIsPgrst116) {
    server.on("GET", s("/rest/v1/t"),
              CannedReply::json(
                  406, QJsonObject{{s("code"), s("PGRST116")},
                                   {s("details"), s("The result contains 0 rows")},
                                   {s("hint"), QJsonValue(QJsonValue::Null)},
                                   {s("message"), s("Cannot coerce the result to a single JSON object")}}));
    try {
        test::await(client->from(s("t")).single());
        FAIL() << "no error";
    } catch (const DataApiError& error) {
        EXPECT_EQ(error.status, 406);
        EXPECT_EQ(error.code, s("PGRST116"));
        EXPECT_EQ(error.details, s("The result contains 0 rows"));
        EXPECT_TRUE(error.hint.isEmpty());
    }
}

// The three replies are served in order: empty, one row, then two rows. maybeSingle asks for
// limit=2 despite limit(1), so that more than one row can be detected. Zero rows give an empty
// result, one row gives that row, and two rows raise DataApiError. The builder is reused across
// all three calls.
TEST_F(DataApi, MaybeSingleReadsTwoRowsAtMost) {
    const QJsonObject row{{s("id"), 1}};
    server.on("GET", s("/rest/v1/t"), CannedReply::json(200, QJsonArray{}));
    server.on("GET", s("/rest/v1/t"), CannedReply::json(200, QJsonArray{row}));
    server.on("GET", s("/rest/v1/t"), CannedReply::json(200, QJsonArray{row, row}));
    auto builder = client->from(s("t")).select(s("id")).limit(1);
    EXPECT_FALSE(test::await(builder.maybeSingle()));
    EXPECT_EQ(server.last().queryValue(s("limit")), s("2"));
    EXPECT_TRUE(server.last().header("accept").isEmpty() ||
                server.last().header("accept") != "application/vnd.pgrst.object+json");
    EXPECT_EQ(test::await(builder.maybeSingle()), row);
    EXPECT_THROW(test::await(builder.maybeSingle()), DataApiError);
}

// An insert is expected to ask for the inserted rows back with return=representation and send the
// object as JSON.
TEST_F(DataApi, InsertAsksForTheInsertedRows) {
    const QJsonObject row{{s("id"), 9}, {s("title"), s("Leader")}};
    server.on("POST", s("/rest/v1/candidate_usps"), CannedReply::json(201, QJsonArray{row}));
    const QJsonArray inserted =
        test::await(client->from(s("candidate_usps")).insert(QJsonObject{{s("title"), s("Leader")}}));
    EXPECT_EQ(inserted, QJsonArray{row});
    EXPECT_EQ(server.last().header("prefer"), "return=representation");
    EXPECT_EQ(server.last().header("content-type"), "application/json");
    EXPECT_EQ(server.last().json(), QJsonObject({{s("title"), s("Leader")}}));
}

// Update and delete are expected to ask for return=minimal, and a 204 with no body yields an empty
// array.
TEST_F(DataApi, UpdateAndDeleteAnswerNothingByDefault) {
    server.on("PATCH", s("/rest/v1/t"), CannedReply::empty(204));
    server.on("DELETE", s("/rest/v1/t"), CannedReply::empty(204));
    EXPECT_TRUE(test::await(client->from(s("t")).eq(s("id"), 1).update(QJsonObject{{s("a"), 1}})).isEmpty());
    EXPECT_EQ(server.last().json(), QJsonObject({{s("a"), 1}}));
    EXPECT_EQ(server.last().header("prefer"), "return=minimal");
    EXPECT_TRUE(test::await(client->from(s("t")).eq(s("id"), 1).remove()).isEmpty());
}

// A string literal must not compile as a filter value: it would convert to the JSON value true.
template <typename V>
concept Filterable = requires(QueryBuilder builder, V value) {
    // Filterable holds only when eq(QString, V) compiles for V.
    builder.eq(QString(), value);
};
static_assert(!Filterable<const char*>);
// The value types a filter should accept.
static_assert(Filterable<QString> && Filterable<int> && Filterable<bool> && Filterable<QJsonValue>);

// With no filter, update and remove throw std::invalid_argument before anything is sent, so the
// server records no request.
TEST_F(DataApi, UpdateOrDeleteWithoutAFilterIsRefused) {
    EXPECT_THROW(test::await(client->from(s("t")).update(QJsonObject{{s("a"), 1}})), std::invalid_argument);
    EXPECT_THROW(test::await(client->from(s("t")).remove()), std::invalid_argument);
    EXPECT_TRUE(server.requests().isEmpty());
}

// code is "" for bodies that carry no code field.
struct DataErrorCase {
    const char* name;
    int status;
    QJsonObject body;
    const char* code;
    const char* message;
};

class DataApiErrors : public BackendFixture, public ::testing::WithParamInterface<int> {};

std::vector<DataErrorCase> dataErrorCases() {
    // Mirrors the full error body, with null details and hint.
    const auto body = [](const char* code, const char* message) {
        return QJsonObject{{s("code"), s(code)},
                           {s("message"), s(message)},
                           {s("details"), QJsonValue(QJsonValue::Null)},
                           {s("hint"), QJsonValue(QJsonValue::Null)}};
    };
    // The last case's body has only a message, so the decoded code is expected to be empty.
    return {
        {"server rule", 400, body("P0001", "wrong_code"), "P0001", "wrong_code"},
        {"access denied to a user", 403, body("42501", "permission denied for table t"), "42501",
         "permission denied for table t"},
        {"expired token", 401, body("PGRST303", "JWT expired"), "PGRST303", "JWT expired"},
        {"bad token", 401, body("PGRST301", "JWSError"), "PGRST301", "JWSError"},
        {"unknown function", 404, body("PGRST202", "Could not find the function"), "PGRST202",
         "Could not find the function"},
        {"unique violation", 409, body("23505", "duplicate key"), "23505", "duplicate key"},
        {"missing key", 401, QJsonObject{{s("message"), s("No API key found in request")}}, "",
         "No API key found in request"},
    };
}

// The same error body is served for a table read and for a procedure call, and both are expected
// to decode to the same fields.
TEST_P(DataApiErrors, AreDecodedForTablesAndProcedures) {
    const DataErrorCase c = dataErrorCases().at(GetParam());
    SCOPED_TRACE(c.name);
    server.on("GET", s("/rest/v1/t"), CannedReply::json(c.status, c.body));
    server.on("POST", s("/rest/v1/rpc/f"), CannedReply::json(c.status, c.body));
    // Pass 0 reads the table and pass 1 calls the procedure.
    for (int procedure = 0; procedure < 2; ++procedure) {
        try {
            if (procedure)
                test::await(client->rpc(s("f"), {}));
            else
                test::await(client->from(s("t")).list());
            FAIL() << "no error";
        } catch (const DataApiError& error) {
            EXPECT_EQ(error.status, c.status);
            EXPECT_EQ(error.code, s(c.code));
            EXPECT_EQ(error.message, s(c.message));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DataApi, DataApiErrors,
                         ::testing::Range(0, static_cast<int>(dataErrorCases().size())));

// An HTML body is a TransportError whether the status is 200 or 500, so the status alone does not
// make a DataApiError. The second request uses another table.
TEST_F(DataApi, AnUnreadableAnswerIsATransportError) {
    server.on("GET", s("/rest/v1/t"), CannedReply::text(200, "<html>", "text/html"));
    EXPECT_THROW(test::await(client->from(s("t")).list()), TransportError);
    server.on("GET", s("/rest/v1/u"), CannedReply::text(500, "<html>", "text/html"));
    EXPECT_THROW(test::await(client->from(s("u")).list()), TransportError);
}

// Parameters are expected to be posted exactly as given, including the one whose value is null,
// with the user's bearer token.
TEST_F(DataApi, RpcPostsNamedParametersAndReturnsTheValue) {
    signIn();
    const QJsonObject params{{s("p_installation_id"), s("1b4e28ba-2fa1-4d3b-a3f5-ef19b5a7633b")},
                             {s("p_missing"), QJsonValue(QJsonValue::Null)}};
    server.on("POST", s("/rest/v1/rpc/my_session_status"),
              CannedReply::json(200, QJsonObject{{s("second_factor_ok"), true}}));
    EXPECT_EQ(test::await(client->rpc(s("my_session_status"), params)),
              QJsonObject({{s("second_factor_ok"), true}}));
    EXPECT_EQ(server.last().json(), params);
    EXPECT_EQ(server.last().header("authorization"), "Bearer access-1");
    EXPECT_EQ(server.last().header("content-type"), "application/json");
}

// Four replies are queued for one route and served in order. The 204 is last, so it would repeat.
// A number and a string come back as scalars, while a JSON "null" body and a 204 with no body both
// yield null.
TEST_F(DataApi, RpcReadsScalarsNullAndNoContent) {
    server.on("POST", s("/rest/v1/rpc/f"), CannedReply::json(200, 42));
    server.on("POST", s("/rest/v1/rpc/f"), CannedReply::json(200, s("text")));
    server.on("POST", s("/rest/v1/rpc/f"), CannedReply::text(200, "null", "application/json"));
    server.on("POST", s("/rest/v1/rpc/f"), CannedReply::empty(204));
    EXPECT_EQ(test::await(client->rpc(s("f"), {})), QJsonValue(42));
    EXPECT_EQ(test::await(client->rpc(s("f"), {})), QJsonValue(s("text")));
    EXPECT_TRUE(test::await(client->rpc(s("f"), {})).isNull());
    EXPECT_TRUE(test::await(client->rpc(s("f"), {})).isNull());
    // With empty parameters, the client is expected to send "{}" rather than an empty body.
    EXPECT_EQ(server.last().json(), QJsonObject{});
}

} // namespace
