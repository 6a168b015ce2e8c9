/*
 * Sends and checks emailed one-time codes through two backend functions. Each call runs a
 * coroutine inside guardFailures that holds its own copy of the client pointer and its arguments,
 * not the repository. send posts the purpose with the email channel to otp-send and parses the
 * reply into an OtpSent. verify posts the purpose and the code to otp-verify and never reads the
 * reply.
 */
#include "data/VerificationRepository.h"

#include "backend/BackendClient.h"
#include "data/BackendFailure.h"

#include <QJsonObject>
#include <cmath>
#include <stdexcept>

namespace {

// A reply without a text destination or a whole number of seconds is not one the app can use;
// thrown as a plain error it becomes the "could not reach" sentence.
OtpSent readOtpSent(const QJsonValue& reply) {
    const QJsonObject object = reply.toObject();
    const QJsonValue to = object.value(QStringLiteral("to"));
    const QJsonValue wait = object.value(QStringLiteral("resend_after"));
    if (!to.isString())
        throw std::runtime_error("otp-send reply without a text 'to'");
    // A missing or non-number value reads as -1 and fails the sign test. Example: 30 passes, 2.5
    // fails the floor test, and the text "30" fails isDouble.
    const double seconds = wait.toDouble(-1);
    if (!wait.isDouble() || seconds < 0 || std::floor(seconds) != seconds)
        throw std::runtime_error("otp-send reply without an integer 'resend_after'");
    return OtpSent{to.toString(), std::chrono::seconds(static_cast<qint64>(seconds))};
}

} // namespace

VerificationRepository::VerificationRepository(std::shared_ptr<BackendClient> client)
    : m_client(std::move(client)) {}

QCoro::Task<OtpSent> VerificationRepository::send(QString purpose) {
    return guardFailures([client = m_client, purpose]() -> QCoro::Task<OtpSent> {
        const QJsonObject body{{QStringLiteral("purpose"), purpose},
                               {QStringLiteral("channel"), QStringLiteral("email")}};
        const QJsonValue reply = co_await client->invokeFunction(QStringLiteral("otp-send"), body);
        co_return readOtpSent(reply);
    });
}

QCoro::Task<void> VerificationRepository::verify(QString code, QString purpose) {
    return guardFailures([client = m_client, code, purpose]() -> QCoro::Task<void> {
        const QJsonObject body{{QStringLiteral("purpose"), purpose}, {QStringLiteral("code"), code}};
        // Success here means only that invokeFunction returned without throwing.
        co_await client->invokeFunction(QStringLiteral("otp-verify"), body);
    });
}
