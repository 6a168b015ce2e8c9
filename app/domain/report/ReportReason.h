#pragma once

#include <QList>
#include <QString>

// Why generated content is reported: the wire name and the label, in the order of the choices.
struct ReportReason {
    QString name;
    QString label;
    static const QList<ReportReason>& all();
};
