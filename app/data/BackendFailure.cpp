#include "data/BackendFailure.h"

#include "backend/BackendErrors.h"

#include <QHash>
#include <QJsonObject>

namespace {

AppFailure fromAuth(const AuthError& error) {
    static const QHash<QString, QString> sentences{
        {QStringLiteral("invalid_credentials"), QStringLiteral("Email or password is incorrect.")},
        {QStringLiteral("email_not_confirmed"),
         QStringLiteral("Please confirm your email address first \u2014 check your inbox.")},
        {QStringLiteral("user_already_exists"),
         QStringLiteral("An account already exists for this email. Sign in instead.")},
        {QStringLiteral("weak_password"),
         QStringLiteral("Choose a stronger password (at least 10 characters).")},
    };
    return AppFailure::auth(sentences.value(error.code, QStringLiteral("Sign-in failed. Please try again.")));
}

AppFailure fromRule(const QString& code) {
    const QString sentence = AppFailure::ruleSentence(code);
    return sentence.isEmpty() ? AppFailure::network(AppFailure::somethingWrongSentence())
                              : AppFailure::rule(code, sentence);
}

AppFailure map(std::exception_ptr error) {
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const AppFailure& failure) {
        return failure;
    } catch (const AuthError& e) {
        return fromAuth(e);
    } catch (const DataApiError& e) {
        if (!AppFailure::ruleSentence(e.message).isEmpty())
            return fromRule(e.message);
        if (e.code == QStringLiteral("42501"))
            return AppFailure::auth(QStringLiteral("You do not have access to that."));
        return AppFailure::network(AppFailure::somethingWrongSentence());
    } catch (const FunctionError& e) {
        const QJsonValue code =
            e.details.isObject() ? e.details.toObject().value(QStringLiteral("error")) : QJsonValue();
        return code.isString() ? fromRule(code.toString())
                               : AppFailure::network(AppFailure::somethingWrongSentence());
    } catch (...) {
    }
    return AppFailure::network(AppFailure::unreachableSentence());
}

} // namespace

namespace BackendFailure {

AppFailure from(std::exception_ptr error) noexcept {
    try {
        return map(error);
    } catch (...) {
        return AppFailure::from(nullptr);
    }
}

} // namespace BackendFailure

namespace {
QCoro::Task<void> ignoreReply(QCoro::Task<QJsonValue> request) {
    co_await std::move(request);
}
} // namespace

QCoro::Task<void> guardedIgnoringReply(QCoro::Task<QJsonValue> request) {
    return guarded(ignoreReply(std::move(request)));
}
