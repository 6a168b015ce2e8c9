#pragma once

#include "domain/jobs/JobRecords.h"

#include <QList>
#include <QString>
#include <utility>

// The words the job pages put around the records.
namespace JobText {

inline const QString jobDescription = QStringLiteral("job_description");
inline const QString personSpecification = QStringLiteral("person_specification");

// "Acme Trust · Not analysed yet", "2 of 5 essential criteria evidenced", …
QString listLine(const JobApplication& job);
// "Clinical", "Leadership and governance", … ; "Other" for a key it does not know.
QString dutyAreaLabel(const QString& key);
// "Person specification", "Job description", "Your USPs"; "Personalised" for any other tag.
QString questionTagLabel(const QString& tag);
// "Job description" or "Person specification".
QString documentTitle(const QString& kind);

} // namespace JobText
