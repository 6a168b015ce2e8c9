#pragma once

#include "core/container/Container.h"
#include "domain/jobs/JobRecords.h"

#include <QList>
#include <QString>

// One job with what its page shows: the application, its documents and its tailored questions.
struct JobData {
    JobApplication application;
    QList<JobDocument> documents;
    QList<TailoredQuestion> questions;
};

// The candidate's jobs, newest first. Let go with the last page that shows it, so the list is read
// afresh each time it opens.
extern const AsyncProvider<QList<JobApplication>> jobsProvider;
// One entry per application id, kept once loaded: reopening a job shows it at once.
extern const AsyncFamily<QString, JobData> jobProvider;
