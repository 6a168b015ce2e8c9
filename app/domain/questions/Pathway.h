#pragma once

#include <QJsonObject>
#include <QString>

// One active interview pathway as the dashboard lists it.
struct Pathway {
    QString code;        // the bank's pathway code, used in routes
    QString name;        // display name
    QString description; // short description; empty when the row has none

    // `code` is required; `name` and `description` read as empty when missing or null.
    static Pathway fromJson(const QJsonObject& row);
    friend bool operator==(const Pathway&, const Pathway&) = default;
};
