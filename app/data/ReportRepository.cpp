#include "data/ReportRepository.h"

#include "backend/BackendClient.h"
#include "data/BackendFailure.h"

#include <QJsonObject>

ReportRepository::ReportRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

QCoro::Task<void> ReportRepository::send(QString comment, QString content, QString question, QString reason,
                                         QString where) {
    QJsonObject body;
    body.insert(QStringLiteral("reason"), reason);
    body.insert(QStringLiteral("comment"), comment);
    body.insert(QStringLiteral("question"), question);
    body.insert(QStringLiteral("content"), content);
    body.insert(QStringLiteral("where"), where);
    // The service's wire value for every client, the desktop included.
    body.insert(QStringLiteral("platform"), QStringLiteral("web"));
    return guardedIgnoringReply(m_client->invokeFunction(QStringLiteral("report-feedback"), body));
}
