/*
 * Declares the container providers for the report and answer-feedback repositories.
 */
#pragma once

#include "core/container/Container.h"

class ReportRepository;

extern const Provider<ReportRepository> reportRepositoryProvider;

class AnswerFeedbackRepository;
extern const Provider<AnswerFeedbackRepository> answerFeedbackRepositoryProvider;
