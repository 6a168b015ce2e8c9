/*
 * Builds the report and answer-feedback repositories, each over the client that
 * backendClientProvider yields; this file adds no async entries for them.
 */
#include "data/providers/ReportProviders.h"

#include "data/AnswerFeedbackRepository.h"
#include "data/ReportRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<ReportRepository> reportRepositoryProvider{
    [](Container& c) { return std::make_shared<ReportRepository>(c.read(backendClientProvider)); }};

const Provider<AnswerFeedbackRepository> answerFeedbackRepositoryProvider{
    [](Container& c) { return std::make_shared<AnswerFeedbackRepository>(c.read(backendClientProvider)); }};
