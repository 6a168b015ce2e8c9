#include "domain/report/ReportReason.h"

const QList<ReportReason>& ReportReason::all() {
    static const QList<ReportReason> reasons{
        {QStringLiteral("offensive"), QStringLiteral("Offensive or inappropriate")},
        {QStringLiteral("wrong"), QStringLiteral("Wrong or misleading")},
        {QStringLiteral("unfair"), QStringLiteral("Unfair or biased")},
        {QStringLiteral("other"), QStringLiteral("Something else")},
    };
    return reasons;
}
