#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// A path matched against the app's route table.
struct RouteMatch {
    QString pattern;                // e.g. "/jobs/:id"
    QHash<QString, QString> params; // e.g. {"id": "42"}
};

// Every route of the app, in matching order.
const QStringList& routePatterns();

// The route that `path` names, or none (the not-found page).
std::optional<RouteMatch> matchRoute(const QString& path);

// The category route's number: the segment as an integer, 1 when it is not one.
int categoryNumberFrom(const QString& segment);
