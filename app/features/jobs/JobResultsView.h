#pragma once

#include "domain/jobs/JobRecords.h"

#include <QList>
#include <QWidget>

// What an analysis found, top to bottom: a warning when nothing could be matched, the criteria
// counts, the preparation plan, the gaps, the strengths, the tailored questions and the key duties,
// then what the matching is and is not. Sections with nothing to show are left out.
class JobResultsView final : public QWidget {
    Q_OBJECT
  public:
    JobResultsView(const JobAnalysis& analysis, const QList<TailoredQuestion>& questions,
                   QWidget* parent = nullptr);
};
