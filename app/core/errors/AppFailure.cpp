#include "core/errors/AppFailure.h"

#include "app/backend/BackendErrors.h"

#include <QHash>
#include <QJsonObject>

namespace {

const QString kSomethingWrong = QStringLiteral("Something went wrong. Please try again.");
const QString kUnreachable = QStringLiteral("Could not reach Panelwise. Check your connection and try again.");

const QHash<QString, QString>& ruleTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("cooldown"), QStringLiteral("Please wait a minute before asking for another code.")},
        {QStringLiteral("rate_limited"), QStringLiteral("Too many codes requested. Try again in an hour.")},
        {QStringLiteral("locked"), QStringLiteral("Too many wrong codes. Verification is locked for 30 minutes.")},
        {QStringLiteral("wrong_code"), QStringLiteral("That code is not right.")},
        {QStringLiteral("expired"), QStringLiteral("That code has expired. Ask for a new one.")},
        {QStringLiteral("too_many_attempts"), QStringLiteral("Too many tries for this code. Ask for a new one.")},
        {QStringLiteral("report_limit"),
         QStringLiteral("You have sent several reports. Please try again in an hour.")},
        {QStringLiteral("delivery_failed"), QStringLiteral("The email could not be sent. Please try again.")},
        {QStringLiteral("no_code"), QStringLiteral("Ask for a new code.")},
    };
    return table;
}

AppFailure fromAuth(const AuthError& error) {
    static const QHash<QString, QString> sentences{
        {QStringLiteral("invalid_credentials"), QStringLiteral("Email or password is incorrect.")},
        {QStringLiteral("email_not_confirmed"),
         QStringLiteral("Please confirm your email address first \u2014 check your inbox.")},
        {QStringLiteral("user_already_exists"),
         QStringLiteral("An account already exists for this email. Sign in instead.")},
        {QStringLiteral("weak_password"), QStringLiteral("Choose a stronger password (at least 10 characters).")},
    };
    return AuthFailure(sentences.value(error.code, QStringLiteral("Sign-in failed. Please try again.")));
}

AppFailure fromRule(const QString& code) {
    const QString sentence = AppFailure::ruleSentence(code);
    return sentence.isEmpty() ? AppFailure(NetworkFailure(kSomethingWrong)) : AppFailure(RuleFailure(code, sentence));
}

} // namespace

QString AppFailure::ruleSentence(const QString& code) { return ruleTable().value(code); }

AppFailure AppFailure::from(std::exception_ptr error) noexcept {
    try {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const AppFailure& failure) {
            return failure;
        } catch (const AuthError& e) {
            return fromAuth(e);
        } catch (const DataApiError& e) {
            if (!ruleSentence(e.message).isEmpty())
                return fromRule(e.message);
            if (e.code == QStringLiteral("42501"))
                return AuthFailure(QStringLiteral("You do not have access to that."));
            return NetworkFailure(kSomethingWrong);
        } catch (const FunctionError& e) {
            const QJsonValue code = e.details.isObject() ? e.details.toObject().value(QStringLiteral("error"))
                                                         : QJsonValue();
            return code.isString() ? fromRule(code.toString()) : AppFailure(NetworkFailure(kSomethingWrong));
        } catch (...) {
        }
        return NetworkFailure(kUnreachable);
    } catch (...) {
        // Building a QString can only fail on exhausted memory; there is nothing better to say then.
        return NetworkFailure(QString());
    }
}
