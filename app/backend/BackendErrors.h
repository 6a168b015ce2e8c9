#pragma once

#include <QJsonValue>
#include <QString>
#include <stdexcept>

// Typed errors of the backend client, one per service plus transport. AppFailure::from is the
// one place that turns them into user sentences.
struct BackendError : std::runtime_error {
    explicit BackendError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// The authentication service refused (body {"code","message"}); `code` may be empty.
struct AuthError : BackendError {
    AuthError(int status, QString code, QString message)
        : BackendError(message), status(status), code(std::move(code)), message(std::move(message)) {}
    int status;
    QString code;
    QString message;
};

// The data API refused (body {"code","message","details","hint"}). A rule raised by a procedure
// arrives with code "P0001" and the rule code as its message.
struct DataApiError : BackendError {
    DataApiError(int status, QString code, QString message, QString details = {}, QString hint = {})
        : BackendError(message), status(status), code(std::move(code)), message(std::move(message)),
          details(std::move(details)), hint(std::move(hint)) {}
    int status;
    QString code;
    QString message;
    QString details;
    QString hint;
};

// A server function answered with a non-2xx status. `details` is the decoded body (a JSON value,
// or the text when it is not JSON); `relay` is set when the relay, not the function, failed.
struct FunctionError : BackendError {
    FunctionError(int status, QJsonValue details, bool relay)
        : BackendError(QStringLiteral("function error %1").arg(status)), status(status),
          details(std::move(details)), relay(relay) {}
    int status;
    QJsonValue details;
    bool relay;
};

// The storage service refused (body {"statusCode","code","error","message"}).
struct StorageError : BackendError {
    StorageError(int status, QString statusCode, QString code, QString message)
        : BackendError(message), status(status), statusCode(std::move(statusCode)), code(std::move(code)),
          message(std::move(message)) {}
    int status;
    QString statusCode;
    QString code;
    QString message;
};

// The backend could not be reached, the request timed out, or the reply could not be decoded.
struct TransportError : BackendError {
    using BackendError::BackendError;
};
