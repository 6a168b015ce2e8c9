#pragma once

#include "core/container/Container.h"
#include "domain/practice/PracticeRecords.h"

#include <QList>
#include <QString>

class PracticeRepository;

extern const Provider<PracticeRepository> practiceRepositoryProvider;

// The finished sessions, newest first. Let go with the last screen that shows it, so opening the
// history again asks the server afresh.
extern const AsyncProvider<QList<HistoryItem>> interviewHistoryProvider;

// One finished session's report, by session id. A report cannot change once written, so each is
// kept for the rest of the run and fetched again only when invalidated.
extern const AsyncFamily<QString, InterviewReport> interviewReportProvider;
