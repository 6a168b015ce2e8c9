#pragma once

#include "domain/questions/Pathway.h"

#include <QCoroTask>
#include <QList>
#include <memory>

class BackendClient;

// The interview pathways a candidate can practise for. Fails only with an AppFailure.
class PathwayRepository {
  public:
    explicit PathwayRepository(std::shared_ptr<BackendClient> client);

    // The active pathways in their sort order.
    QCoro::Task<QList<Pathway>> active();

  private:
    std::shared_ptr<BackendClient> m_client;
};
