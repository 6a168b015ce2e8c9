/*
 * Registers the practice repository and two async entries that load through it: the interview
 * history and a per-session report.
 */
#include "data/providers/PracticeProviders.h"

#include "data/PracticeRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<PracticeRepository> practiceRepositoryProvider{[](Container& c) {
    // The repository gets the backend client, the device identity and the platform clock, all read
    // from the container.
    return std::make_shared<PracticeRepository>(c.read(backendClientProvider), c.read(deviceIdentityProvider),
                                                *c.read(platformProvider)->clock);
}};

const AsyncProvider<QList<HistoryItem>> interviewHistoryProvider{
    [](Container& c) { return c.read(practiceRepositoryProvider)->history(); }, EntryLife::whileWatched};

// One entry per session id, kept until the container goes, even after no screen watches it.
const AsyncFamily<QString, InterviewReport> interviewReportProvider{
    [](Container& c, QString sessionId) { return c.read(practiceRepositoryProvider)->report(sessionId); },
    EntryLife::untilContainerGoes};
