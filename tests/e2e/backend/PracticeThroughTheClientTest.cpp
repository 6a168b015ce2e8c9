/*
 * Runs practice sessions through the real BackendClient against a local server started with email
 * confirmation off. Each test gets a fresh account: SetUp signs up and has a session straight
 * away, asks for a sign-in code by email, reads it from the outbox and verifies it, then checks
 * that the second factor counts for this installation. turn() sends one answer to the
 * practice-turn function, and the tests drive it until the server assesses a single question or
 * ends a mock interview with a report. Consent to answer feedback has to be recorded before a turn
 * is assessed.
 */
#include "tests/support/ServerProcess.h"

#include "backend/BackendClient.h"
#include "core/async/Clock.h"
#include "tests/support/FakeSecureStore.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Given to the server on its command line and to the client's settings, so the client sends the
// key the server expects.
const char* kAnonKey = "e2e-anon-key";

// A verified candidate's client on a real local server.
class PracticeThroughTheClient : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.running()) << "panelwise-server did not start; it must be built with the tests";
        settings.baseUrl = server.baseUrl();
        settings.anonKey = s(kAnonKey);
        settings.confirmLink = s("panelwise://login-callback");
        client = std::make_unique<BackendClient>(settings, &store, clock);
        test::await(client->initialize());
        const QString email = s("practice.%1@example.org").arg(QDateTime::currentMSecsSinceEpoch());
        // With confirmation off, signUp yields a session, so the result is truthy.
        ASSERT_TRUE(test::await(client->signUp(email, s("correct-horse-battery"))));
        // Its result is not checked; the code is read from the outbox once the call returns.
        test::await(client->invokeFunction(
            s("otp-send"), QJsonObject{{s("purpose"), s("sign_in")}, {s("channel"), s("email")}}));
        // Takes the first run of exactly six digits bounded by word boundaries: in "Your code is
        // 123456." it captures 123456, but the seven-digit run 1234567 does not match.
        static const QRegularExpression codePattern(s("\\b(\\d{6})\\b"));
        const auto mail = server.lastMail(email, s("sign-in code"));
        ASSERT_TRUE(mail);
        // If the body holds no six-digit code, captured(1) is an empty string.
        const QString code = codePattern.match(mail->value(s("body")).toString()).captured(1);
        test::await(client->invokeFunction(s("otp-verify"),
                                           QJsonObject{{s("purpose"), s("sign_in")}, {s("code"), code}}));
        // Only a true second_factor_ok lets the tests run; the flag is asked about for this
        // fixture's installation id.
        ASSERT_EQ(test::await(client->rpc(s("my_session_status"),
                                          QJsonObject{{s("p_installation_id"), installation}}))
                      .toObject()
                      .value(s("second_factor_ok")),
                  QJsonValue(true));
    }

    // Every call sends a new UUID as client_ref, so no two turns share one. A failing function
    // shows up as an exception thrown out of await, which the tests catch as FunctionError.
    QJsonObject turn(const QString& questionId, const QString& answer) {
        return test::await(client->invokeFunction(s("practice-turn"),
                                                  QJsonObject{{s("interview_question_id"), questionId},
                                                              {s("answer_text"), answer},
                                                              {s("client_ref"), QUuid::createUuid().toString(
                                                                                    QUuid::WithoutBraces)}}))
            .toObject();
    }

    test::ServerProcess server{{s("--anon-key"), s(kAnonKey), s("--confirm-email"), s("off")}};
    BackendSettings settings;
    test::FakeSecureStore store;
    QtClock clock; // the server keeps real time
    // Declared after store and clock, so the client is destroyed before the objects it was given.
    std::unique_ptr<BackendClient> client;
    // A new id per test, used when starting practice or a mock and when asking for session status.
    const QString installation = QUuid::createUuid().toString(QUuid::WithoutBraces);
};

// Every turn sends the same text, follow-ups included.
const char* kAnswer =
    "I would first make sure the patient is safe, assess them with an ABCDE approach and escalate to my "
    "senior early. I would communicate clearly with the team and the family, document what happened, and "
    "reflect on it afterwards with my supervisor so that the department can learn from it.";

TEST_F(PracticeThroughTheClient, ASingleQuestionEndsInAnAssessmentOnceConsentIsOnRecord) {
    // Lists the st3 questions of category 1, with specialty, subcategory and format left as JSON
    // null.
    const QJsonArray questions =
        test::await(client->rpc(s("list_questions"), QJsonObject{{s("p_pathway"), s("st3")},
                                                                 {s("p_category"), 1},
                                                                 {s("p_specialty"), QJsonValue()},
                                                                 {s("p_subcategory"), QJsonValue()},
                                                                 {s("p_format"), QJsonValue()}}))
            .toArray();
    ASSERT_FALSE(questions.isEmpty());
    const QString questionId = questions.first().toObject().value(s("id")).toString();

    const QJsonObject start =
        test::await(client->rpc(s("start_practice"), QJsonObject{{s("p_installation_id"), installation},
                                                                 {s("p_question"), questionId}}))
            .toObject();
    ASSERT_EQ(start.value(s("started")), QJsonValue(true));
    // Turns take this interview question id, not the bank question id passed to start_practice.
    QString current = start.value(s("interview_question_id")).toString();
    ASSERT_FALSE(current.isEmpty());

    // No feedback without the candidate's agreement on record.
    try {
        turn(current, s(kAnswer));
        ADD_FAILURE() << "an answer was assessed without consent";
    } catch (const FunctionError& error) {
        EXPECT_EQ(error.details.toObject().value(s("error")),
                  QJsonValue(s("answer_feedback_consent_required")));
    }
    // Records granted consent, after which the same answer gets assessed.
    test::await(client->rpc(s("record_answer_feedback_consent"),
                            QJsonObject{{s("p_granted"), true},
                                        {s("p_version"), s("answer-feedback-2026-12-02")},
                                        {s("p_platform"), s("web")}}));

    QJsonObject reply = turn(current, s(kAnswer));
    // At most one follow-up is answered; the reply after it has to hold the assessment.
    if (reply.value(s("stage")) == QJsonValue(s("followup")))
        reply = turn(reply.value(s("interview_question_id")).toString(), s(kAnswer));
    const QJsonObject assessment = reply.value(s("assessment")).toObject();
    ASSERT_FALSE(assessment.isEmpty()) << QJsonDocument(reply).toJson().toStdString();
    EXPECT_EQ(assessment.value(s("method")), QJsonValue(s("rule_based")));
    EXPECT_EQ(assessment.value(s("scale_max")).toInt(), 5);
    EXPECT_TRUE(assessment.value(s("score")).isDouble());
    EXPECT_TRUE(assessment.value(s("strengths")).isArray());

    const QJsonArray history = test::await(client->rpc(s("interview_history"), QJsonObject())).toArray();
    // The account is new, so this one practice is its whole history.
    ASSERT_EQ(history.size(), 1);
}

// Consent is recorded first, so no turn in the mock is refused.
TEST_F(PracticeThroughTheClient, AMockInterviewRunsToItsReport) {
    test::await(client->rpc(s("record_answer_feedback_consent"),
                            QJsonObject{{s("p_granted"), true},
                                        {s("p_version"), s("answer-feedback-2026-12-02")},
                                        {s("p_platform"), s("web")}}));
    const QJsonObject start =
        test::await(client->rpc(s("start_mock"), QJsonObject{{s("p_installation_id"), installation},
                                                             {s("p_mode"), s("mock")},
                                                             {s("p_pathway_code"), s("st3")}}))
            .toObject();
    ASSERT_EQ(start.value(s("started")), QJsonValue(true));
    // The mock starts with 8 questions, according to the server's total.
    EXPECT_EQ(start.value(s("total")).toInt(), 8);
    const QString session = start.value(s("session_id")).toString();
    QString current = start.value(s("interview_question_id")).toString();
    QJsonObject reply;
    // Up to 30 turns leaves room for 8 questions with follow-ups; a server that never reaches
    // complete fails the test at the check below.
    for (int step = 0; step < 30; ++step) {
        reply = turn(current, s(kAnswer));
        const QString stage = reply.value(s("stage")).toString();
        if (stage == s("complete"))
            break;
        // Any stage other than next, followup or complete ends the test and names that stage.
        ASSERT_TRUE(stage == s("next") || stage == s("followup")) << stage.toStdString();
        current = reply.value(s("interview_question_id")).toString();
    }
    ASSERT_EQ(reply.value(s("stage")), QJsonValue(s("complete")));
    const QJsonObject report =
        test::await(client->rpc(s("interview_report"), QJsonObject{{s("p_session"), session}})).toObject();
    EXPECT_EQ(report.value(s("session_id")).toString(), session);
    // The report lists at least as many questions as the mock's total.
    EXPECT_GE(report.value(s("questions")).toArray().size(), 8);
}

} // namespace
