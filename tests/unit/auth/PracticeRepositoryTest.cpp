/*
 * Tests PracticeRepository against canned server replies and a virtual clock. answer() is
 * exercised through retries on a lost connection and on an answer still in progress, each with its
 * own wait schedule. Error replies must become rule failures without a retry. The start,
 * interview, heartbeat, history and report calls are covered last. The fixture signs in, builds
 * the repository over its own client, and runAnswer drives one answer: it steps the clock through
 * the given waits and checks the server's request count just before and at each deadline.
 */
#include "BackendFixture.h"

#include "core/errors/AppFailure.h"
#include "core/security/DeviceIdentity.h"
#include "data/PracticeRepository.h"
#include "domain/practice/PracticeRefused.h"

#include <QJsonArray>
#include <QPointer>
#include <optional>

using namespace std::chrono_literals;

namespace {

using test::CannedReply;
using test::s;

// Every answer() in these tests posts to this function path, and request counts are taken against
// it.
const QString kTurn = QStringLiteral("/functions/v1/practice-turn");

// The smallest success reply used here: a feedback stage with an assessment score, which yields a
// Feedback turn result.
QJsonObject feedbackReply() {
    return QJsonObject{{s("stage"), s("feedback")}, {s("assessment"), QJsonObject{{s("score"), 3}}}};
}

// Error reply with the given status and an {"error": code} body, which is the form the repository
// reads its refusal codes from.
CannedReply refusal(int status, const char* code) {
    return CannedReply::json(status, QJsonObject{{s("error"), s(code)}});
}

class Practice : public test::BackendFixture {
  protected:
    void SetUp() override {
        BackendFixture::SetUp();
        signIn();
        // The no-op deleter lets the repository share the fixture's client without ever deleting
        // it; the fixture's own pointer keeps ownership.
        repository = std::make_unique<PracticeRepository>(
            std::shared_ptr<BackendClient>(client.get(), [](BackendClient*) {}),
            std::make_shared<DeviceIdentity>(store), clock);
    }

    // Starts an answer and follows it through the given waits, in virtual time: after each failed
    // attempt the next one goes out exactly when its wait is over, not a millisecond sooner.
    void runAnswer(const std::vector<std::chrono::milliseconds>& waits) {
        // Timers pending before the answer starts; a count above this means the repository has
        // armed its retry wait.
        const int baseline = clock.pendingTimers();
        // Reset so that runAnswer can be called repeatedly in one test, once per case, without
        // earlier results leaking in.
        done = false;
        outcome.reset();
        failure.reset();
        // The continuation is empty; results are read from outcome, failure and done, and anchor
        // gives the connection a lifetime.
        QCoro::connect(attempt(), &anchor, [] {});
        for (std::size_t i = 0; i < waits.size(); ++i) {
            SCOPED_TRACE(i);
            // Advancing the clock before the retry timer exists would move time past a wait that
            // has not started yet.
            ASSERT_TRUE(test::waitUntil([&] { return clock.pendingTimers() > baseline; }, 5000));
            const int sent = server.count("POST", kTurn);
            // One millisecond short of the wait, no new request may go out; the final millisecond
            // must release it. For waits {1s, 3s, 8s}, that gives four posts in all.
            clock.advance(waits[i] - 1ms);
            EXPECT_EQ(server.count("POST", kTurn), sent);
            clock.advance(1ms);
            ASSERT_TRUE(test::waitUntil([&] { return server.count("POST", kTurn) > sent; }, 5000));
        }
        // After the last listed wait, the final attempt ends the call, either with a result or
        // with a failure.
        ASSERT_TRUE(test::waitUntil([&] { return done; }, 5000));
    }

    // Records either the turn result or the AppFailure, and sets done in both cases so that the
    // waits above can end.
    QCoro::Task<void> attempt() {
        try {
            // The same question, answer text and client reference are passed on each run, so the
            // retries can be checked for identical bodies.
            outcome = co_await repository->answer(s("iq-1"), s("My answer"), s("ref-1"), std::nullopt);
        } catch (const AppFailure& f) {
            failure = f;
        }
        done = true;
    }

    std::unique_ptr<PracticeRepository> repository;
    // Context object for QCoro::connect; it lives as long as the fixture.
    QObject anchor;
    bool done = false;
    std::optional<TurnResult> outcome;
    std::optional<AppFailure> failure;
};

// A gateway that cannot reach the service counts as a lost connection. (A dropped socket does too,
// but Qt's network layer may resend a request itself on a dropped keep-alive connection, so the
// counts below use the gateway reply.)
TEST_F(Practice, ALostConnectionIsRetriedAfterOneThreeAndEightSeconds) {
    // Four gateway failures: the first attempt plus three retries after 1s, 3s and 8s. The fourth
    // failure ends the call as a Network failure.
    for (int i = 0; i < 4; ++i)
        server.on("POST", kTurn, CannedReply::text(503, "unavailable"));
    runAnswer({1s, 3s, 8s});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind(), AppFailure::Kind::Network);
    EXPECT_EQ(failure->message(), s("Could not reach Panelwise. Check your connection and try again."));
    EXPECT_EQ(server.count("POST", kTurn), 4);
    // Every attempt carried the same body, client reference included.
    for (const auto& request : server.requestsTo("POST", kTurn))
        EXPECT_EQ(request.json().toObject().value(s("client_ref")), QJsonValue(s("ref-1")));

    // forget drops any canned replies still queued for the turn path, and clear empties the
    // request log, so the second half starts fresh.
    server.forget("POST", kTurn);
    server.clear();
    // Dropped sockets: retried on the clock until the answer gets through.
    server.on("POST", kTurn, CannedReply::dropped());
    server.on("POST", kTurn, CannedReply::json(200, feedbackReply()));
    done = false;
    outcome.reset();
    failure.reset();
    const int baseline = clock.pendingTimers();
    QCoro::connect(attempt(), &anchor, [] {});
    // Steps the clock one virtual second at a time, up to twelve seconds, because the wait after a
    // dropped socket is not pinned here. The loop stops as soon as the answer completes.
    for (int second = 0; second < 12 && !done; ++second) {
        // Whatever the socket did, the next step is either the result or a retry on the clock.
        ASSERT_TRUE(test::waitUntil([&] { return done || clock.pendingTimers() > baseline; }, 5000));
        if (!done)
            clock.advance(1s);
    }
    ASSERT_TRUE(test::waitUntil([&] { return done; }, 5000));
    // On failure, the failure's sentence is printed to explain why no outcome arrived.
    ASSERT_TRUE(outcome) << (failure ? failure->message().toStdString() : "");
    EXPECT_TRUE(std::holds_alternative<Feedback>(outcome->kind));
}

// The nine waits sum to 2+3+5+8+12+15+15+15+15 = 90 seconds. The tenth turn_in_progress reply ends
// the call as that rule, with its sentence.
TEST_F(Practice, AnAnswerStillBeingWorkedOnIsAskedAgainForNinetySeconds) {
    for (int i = 0; i < 10; ++i)
        server.on("POST", kTurn, refusal(409, "turn_in_progress"));
    runAnswer({2s, 3s, 5s, 8s, 12s, 15s, 15s, 15s, 15s});
    ASSERT_TRUE(failure);
    EXPECT_TRUE(failure->isRule(s("turn_in_progress")));
    EXPECT_EQ(failure->message(),
              s("Your answer is still being worked on. Wait a minute, then send it again."));
    EXPECT_EQ(server.count("POST", kTurn), 10);
}

// Nine replies against eight waits. The 503 and 502 take the lost-connection waits of 1s and 3s.
// The five 409s then start their own schedule at 2s, 3s, 5s, 8s and 12s. The 504 goes on with the
// lost-connection schedule at its third step, 8s, instead of starting over, and the 200 then
// succeeds.
TEST_F(Practice, TheTwoRetryCountsAreKeptApart) {
    server.on("POST", kTurn, CannedReply::text(503, "unavailable"));
    server.on("POST", kTurn, CannedReply::text(502, "bad gateway"));
    for (int i = 0; i < 5; ++i)
        server.on("POST", kTurn, refusal(409, "turn_in_progress"));
    server.on("POST", kTurn, CannedReply::text(504, "timeout"));
    server.on("POST", kTurn, CannedReply::json(200, feedbackReply()));
    runAnswer({1s, 3s, 2s, 3s, 5s, 8s, 12s, 8s});
    ASSERT_TRUE(outcome);
}

TEST_F(Practice, ErrorRepliesBecomeTheirFailuresWithoutRetrying) {
    struct Case {
        const char* name;
        CannedReply reply;
        const char* code;
        const char* message;
    };
    // The kinds list names what was found. Known kinds become phrases such as "a postcode" and "an
    // email address", while an unknown kind like bed_label is quoted as it stands.
    const QJsonObject identifiers{{s("error"), s("patient_identifiers")},
                                  {s("kinds"), QJsonArray{s("postcode"), s("email"), s("bed_label")}}};
    // Some codes are renamed: ai_not_configured becomes ai_unavailable, and unknown codes, missing
    // codes and malformed success bodies all become server_error.
    const Case cases[] = {
        {"identifiers", CannedReply::json(422, identifiers), "patient_identifiers",
         "Your answer seems to include a postcode, an email address, bed_label. Remove anything that could "
         "identify a patient, then submit again."},
        {"not configured", refusal(503, "ai_not_configured"), "ai_unavailable",
         "Feedback could not be produced just now. Please try again."},
        {"moved on", refusal(409, "not_current"), "not_current",
         "This interview has moved on to another question. Close it and start again."},
        {"finished", refusal(409, "session_not_in_progress"), "session_not_in_progress",
         "This practice has already finished."},
        {"cloud speech", refusal(403, "cloud_speech_consent_required"), "cloud_speech_consent_required",
         "Sending a spoken answer needs your consent. Your answer is kept: give consent to send it, or "
         "discard it "
         "and type instead."},
        {"unknown code", refusal(400, "abc"), "server_error", "Something went wrong. Please try again."},
        {"no code", CannedReply::json(500, QJsonObject{}), "server_error",
         "Something went wrong. Please try again."},
        {"a list for a result", CannedReply::json(200, QJsonArray{1}), "server_error",
         "Something went wrong. Please try again."},
        {"complete without its session", CannedReply::json(200, QJsonObject{{s("stage"), s("complete")}}),
         "server_error", "Something went wrong. Please try again."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // set replaces the reply for the path and clear empties the log, so each case must make
        // exactly one request.
        server.set("POST", kTurn, c.reply);
        server.clear();
        // An empty wait list means no retry is expected; the single reply must end the call.
        runAnswer({});
        ASSERT_TRUE(failure);
        EXPECT_TRUE(failure->isRule(s(c.code))) << failure->code().toStdString();
        EXPECT_EQ(failure->message(), s(c.message));
        EXPECT_EQ(server.count("POST", kTurn), 1);
    }
}

// Covers the RPC calls: start, its refusals, procedure errors, startInterview, a silent heartbeat,
// an empty history and a report that is not ready.
TEST_F(Practice, StartsRefusalsAndTheQuietHeartbeat) {
    const QString rpc = s("/rest/v1/rpc/start_practice");
    const QJsonObject begun{{s("started"), true},
                            {s("session_id"), s("s1")},
                            {s("interview_question_id"), s("iq")},
                            {s("question_text"), s("Why?")}};
    server.set("POST", rpc, CannedReply::json(200, begun));
    const PracticeStart start = test::await(repository->start(s("q-1")));
    EXPECT_EQ(start.sessionId, s("s1"));
    const QJsonObject params = server.last().json().toObject();
    // The installation id sent with start comes from DeviceIdentity and must be a well-formed
    // UUID.
    EXPECT_TRUE(DeviceIdentity::isValidUuid(params.value(s("p_installation_id")).toString()));
    EXPECT_EQ(params.value(s("p_question")), QJsonValue(s("q-1")));

    // A false "started", and a "started" sent as the string "true" instead of a boolean, are both
    // treated as a decline with the reason "unknown".
    for (const QJsonObject& declined : {QJsonObject{{s("started"), false}},
                                        QJsonObject{{s("started"), s("true")}, {s("session_id"), s("s")}}}) {
        server.set("POST", rpc, CannedReply::json(200, declined));
        try {
            test::await(repository->start(s("q-1")));
            ADD_FAILURE() << "a declined start succeeded";
        } catch (const PracticeRefused& refused) {
            EXPECT_EQ(refused.reason(), s("unknown"));
        }
    }
    // Builds an error reply whose code is "P0001" and whose message carries the rule name.
    const auto procedureError = [](const char* message) {
        return CannedReply::json(400, QJsonObject{{s("code"), s("P0001")}, {s("message"), s(message)}});
    };
    server.set("POST", rpc, procedureError("question_not_available"));
    try {
        test::await(repository->start(s("q-1")));
        ADD_FAILURE() << "started";
    } catch (const RuleFailure& f) {
        EXPECT_EQ(f.message(), s("This question is not available for practice."));
    }
    // The same rule name as for start gives a different sentence when it comes from starting an
    // interview.
    server.set("POST", s("/rest/v1/rpc/start_mock"), procedureError("question_not_available"));
    try {
        test::await(repository->startInterview(FullInterview::panel(), s("st3")));
        ADD_FAILURE() << "started";
    } catch (const RuleFailure& f) {
        EXPECT_EQ(f.message(), s("There are not enough questions for this pathway yet."));
    }
    EXPECT_EQ(server.last().json().toObject().value(s("p_mode")), QJsonValue(s("panel")));

    // The heartbeat completes without throwing even when the connection is dropped.
    server.set("POST", s("/rest/v1/rpc/heartbeat_interview_lock"), CannedReply::dropped());
    test::await(repository->heartbeat()); // completes, reports nothing
    // A null JSON body for history is read as an empty list rather than as an error.
    server.set("POST", s("/rest/v1/rpc/interview_history"), CannedReply::json(200, QJsonValue()));
    EXPECT_TRUE(test::await(repository->history()).isEmpty());
    // The rule name in a procedure error becomes the RuleFailure's code.
    server.set("POST", s("/rest/v1/rpc/interview_report"), procedureError("report_not_ready"));
    try {
        test::await(repository->report(s("s1")));
        ADD_FAILURE() << "a report came back";
    } catch (const RuleFailure& f) {
        EXPECT_EQ(f.code(), s("report_not_ready"));
    }
}

} // namespace
