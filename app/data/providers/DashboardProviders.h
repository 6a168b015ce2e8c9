#pragma once

#include "core/container/Container.h"

#include <QJsonObject>
#include <QList>

// The active interview pathways, each the decoded row {code, name, description} of
// `interview_pathways`, in their sort order. Loaded once; invalidate reloads. A failure stays the
// entry's error as it was thrown.
extern const AsyncProvider<QList<QJsonObject>> pathwaysProvider;
