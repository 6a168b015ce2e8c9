/*
 * Holds the rule-code-to-sentence table and the fixed sentences, rethrows an AppFailure as the
 * subclass of its kind, and turns any captured exception into an AppFailure a screen can show. The
 * table and both sentences are built once, on their first use, as function-local statics.
 */
#include "core/errors/AppFailure.h"

#include <QHash>

namespace {

// Built on the first call and shared by every later one. Codes missing here get no sentence from
// ruleSentence.
const QHash<QString, QString>& ruleTable() {
    static const QHash<QString, QString> table{
        {QStringLiteral("cooldown"), QStringLiteral("Please wait a minute before asking for another code.")},
        {QStringLiteral("rate_limited"), QStringLiteral("Too many codes requested. Try again in an hour.")},
        {QStringLiteral("locked"),
         QStringLiteral("Too many wrong codes. Verification is locked for 30 minutes.")},
        {QStringLiteral("wrong_code"), QStringLiteral("That code is not right.")},
        {QStringLiteral("expired"), QStringLiteral("That code has expired. Ask for a new one.")},
        {QStringLiteral("too_many_attempts"),
         QStringLiteral("Too many tries for this code. Ask for a new one.")},
        {QStringLiteral("report_limit"),
         QStringLiteral("You have sent several reports. Please try again in an hour.")},
        {QStringLiteral("delivery_failed"), QStringLiteral("The email could not be sent. Please try again.")},
        {QStringLiteral("no_code"), QStringLiteral("Ask for a new code.")},
    };
    return table;
}

} // namespace

const QString& AppFailure::unreachableSentence() {
    static const QString sentence =
        QStringLiteral("Could not reach Panelwise. Check your connection and try again.");
    return sentence;
}

const QString& AppFailure::somethingWrongSentence() {
    static const QString sentence = QStringLiteral("Something went wrong. Please try again.");
    return sentence;
}

QString AppFailure::ruleSentence(const QString& code) {
    // QHash::value returns an empty QString for a code that is not in the table.
    return ruleTable().value(code);
}

void AppFailure::raise() const {
    // Network breaks out to the throw below, so any kind not listed here is also thrown as a
    // NetworkFailure.
    switch (m_kind) {
    case Kind::Auth:
        throw AuthFailure(m_message);
    case Kind::Rule:
        throw RuleFailure(m_code, m_message);
    case Kind::Network:
        break;
    }
    throw NetworkFailure(m_message);
}

AppFailure AppFailure::from(std::exception_ptr error) noexcept {
    try {
        // The inner try sorts the exception. The outer one catches anything thrown while building
        // the result, such as an allocation failure.
        try {
            // A null pointer skips the rethrow and falls through to the unreachable sentence.
            if (error)
                std::rethrow_exception(error);
        } catch (const AppFailure& failure) {
            // The returned copy is the base class, but kind, code and message all live in the
            // base, so nothing is lost.
            return failure;
        } catch (...) {
        }
        return network(unreachableSentence());
    } catch (...) {
        // Building a QString can only fail on exhausted memory; there is nothing better to say then.
        return AppFailure(Kind::Network, QString());
    }
}
