#pragma once

#include <QString>
#include <exception>
#include <stdexcept>

// The one failure type repositories throw: a value that keeps its kind, its rule code and a
// sentence a user can read as it is. It is thrown as the subclass of its kind, so callers may catch
// `RuleFailure` or `NetworkFailure` alone, or every failure as `AppFailure`.
class AppFailure : public std::runtime_error {
  public:
    enum class Kind { Auth, Network, Rule };

    static AppFailure auth(QString message) { return AppFailure(Kind::Auth, std::move(message)); }
    static AppFailure network(QString message) { return AppFailure(Kind::Network, std::move(message)); }
    static AppFailure rule(QString code, QString message) {
        return AppFailure(Kind::Rule, std::move(message), std::move(code));
    }

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    // The server's (or repository's) rule code; empty unless kind() is Rule.
    const QString& code() const { return m_code; }
    bool isRule(const QString& code) const { return m_kind == Kind::Rule && m_code == code; }

    // Throws this failure as the subclass of its kind.
    [[noreturn]] void raise() const;

    // What reaches a screen: an AppFailure is returned with its kind; anything else becomes the
    // "could not reach" network failure. Never throws. The backend's own errors are mapped where
    // the backend is known (the repositories' guard).
    static AppFailure from(std::exception_ptr error) noexcept;
    // Looks a rule code up in the shared rule table; empty when unknown.
    static QString ruleSentence(const QString& code);
    static const QString& unreachableSentence();
    static const QString& somethingWrongSentence();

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

// The server (or a repository) refused by a named rule.
class RuleFailure final : public AppFailure {
  public:
    RuleFailure(QString code, QString message)
        : AppFailure(Kind::Rule, std::move(message), std::move(code)) {}
};
