#include "features/jobs/JobProviders.h"

#include "data/JobRepository.h"
#include "data/providers/CareerProviders.h"

#include <exception>

namespace {
// The three reads run side by side; the entry fails with the first failure among them, once all
// three have finished (none is left running unobserved).
QCoro::Task<JobData> loadJob(Container& c, QString id) {
    const auto jobs = c.read(jobRepositoryProvider);
    auto application = jobs->get(id);
    auto documents = jobs->documents(id);
    auto questions = jobs->questions(id);
    std::exception_ptr failure;
    JobData data;
    try {
        data.application = co_await std::move(application);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        data.documents = co_await std::move(documents);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    try {
        data.questions = co_await std::move(questions);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return data;
}
} // namespace

const AsyncProvider<QList<JobApplication>> jobsProvider{
    [](Container& c) { return c.read(jobRepositoryProvider)->list(); }, EntryLife::whileWatched};

const AsyncFamily<QString, JobData> jobProvider{&loadJob, EntryLife::untilContainerGoes};
