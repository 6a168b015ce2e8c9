#pragma once

#include "domain/usp/Usp.h"

#include <QCoroTask>
#include <memory>

class BackendClient;

// The candidate's USPs. Every operation fails with the AppFailure of its kind.
class UspRepository {
  public:
    explicit UspRepository(std::shared_ptr<BackendClient> client);

    // Every USP but the rejected ones, oldest first.
    QCoro::Task<QList<Usp>> all();
    QCoro::Task<void> add(QString statement, UspDomain domain);
    QCoro::Task<void> edit(QString id, QString statement, UspDomain domain);
    QCoro::Task<void> setStatus(QString id, UspStatus status);
    QCoro::Task<void> remove(QString id);
    // Makes `ids`, in this order, the whole top five.
    QCoro::Task<void> setTopFive(QStringList ids);
    // Asks the server for suggestions from the confirmed profile; how many it wrote.
    QCoro::Task<int> generate();

  private:
    std::shared_ptr<BackendClient> m_client;
};
