#include "features/jobs/JobText.h"

#include <QStringList>

namespace JobText {

QString listLine(const JobApplication& job) {
    QStringList parts;
    if (job.employer && !job.employer->isEmpty())
        parts << *job.employer;
    if (!job.analysis)
        parts << QStringLiteral("Not analysed yet");
    else
        parts << QStringLiteral("%1 of %2 essential criteria evidenced")
                     .arg(job.analysis->essentialMet)
                     .arg(job.analysis->essentialTotal);
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString dutyAreaLabel(const QString& key) {
    if (key == QLatin1String("clinical"))
        return QStringLiteral("Clinical");
    if (key == QLatin1String("leadership"))
        return QStringLiteral("Leadership and governance");
    if (key == QLatin1String("management"))
        return QStringLiteral("Management");
    if (key == QLatin1String("education"))
        return QStringLiteral("Teaching and training");
    return QStringLiteral("Other");
}

QString questionTagLabel(const QString& tag) {
    if (tag == QLatin1String("person_specification"))
        return QStringLiteral("Person specification");
    if (tag == QLatin1String("job_description"))
        return QStringLiteral("Job description");
    if (tag == QLatin1String("usp_based"))
        return QStringLiteral("Your USPs");
    return QStringLiteral("Personalised");
}

QString documentTitle(const QString& kind) {
    return kind == personSpecification ? QStringLiteral("Person specification")
                                       : QStringLiteral("Job description");
}

} // namespace JobText
