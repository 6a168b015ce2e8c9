#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// The one failure type repositories throw. `message` is a sentence a user can read as it is.
class AppFailure : public std::runtime_error {
public:
    enum class Kind { Auth, Network, Rule };

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // The server's rule code; empty unless kind() is Rule.
    const QString& code() const { return m_code; }

    // Turns anything thrown into an AppFailure. Never throws.
    static AppFailure from(std::exception_ptr error) noexcept;
    // Looks a rule code up in the shared rule table; empty when unknown.
    static QString ruleSentence(const QString& code);

protected:
    AppFailure(Kind kind, QString message, QString code = {})
        : std::runtime_error(message.toStdString()), m_kind(kind), m_message(std::move(message)),
          m_code(std::move(code)) {}

private:
    Kind m_kind;
    QString m_message;
    QString m_code;
};

// Authentication refused or access denied.
class AuthFailure final : public AppFailure {
public:
    explicit AuthFailure(QString message) : AppFailure(Kind::Auth, std::move(message)) {}
};

// The backend could not be reached, or failed in a way the app does not know.
class NetworkFailure final : public AppFailure {
public:
    explicit NetworkFailure(QString message) : AppFailure(Kind::Network, std::move(message)) {}
};

// The server refused by a named rule.
class RuleFailure final : public AppFailure {
public:
    RuleFailure(QString code, QString message) : AppFailure(Kind::Rule, std::move(message), std::move(code)) {}
};

// Runs a backend action and rethrows whatever it throws as an AppFailure (a repository's guard).
// The action is taken by value: the coroutine frame keeps it alive across the wait.
template <typename Action>
auto guardFailures(Action action) -> decltype(action()) {
    try {
        co_return co_await action();
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
}
