/*
 * Wires the question bank into the container: a repository built on the client that
 * backendClientProvider yields, plus keyed and plain async entries that each forward to one
 * repository call. Every entry reads the repository through questionRepositoryProvider, so each
 * list, detail and answer goes through the repository that provider yields.
 */
#include "data/providers/QuestionProviders.h"

#include "data/QuestionRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<QuestionRepository> questionRepositoryProvider{
    [](Container& c) { return std::make_shared<QuestionRepository>(c.read(backendClientProvider)); }};

const AsyncFamily<CatalogueKey, QList<CategorySummary>> catalogueProvider{[](Container& c, CatalogueKey key) {
    return c.read(questionRepositoryProvider)->catalogue(key.pathway, key.specialty);
}};

const AsyncFamily<QuestionsKey, QList<QuestionSummary>> questionsProvider{[](Container& c, QuestionsKey key) {
    // The repository takes the filters in its own order (pathway, category, format, specialty,
    // subcategory), not in the key's field order, so a change to either must keep this call
    // matching list's parameters.
    return c.read(questionRepositoryProvider)
        ->list(key.pathway, key.category, key.format, key.specialty, key.subcategory);
}};

const AsyncFamily<int, QList<PersonalQuestion>> personalProvider{
    [](Container& c, int category) { return c.read(questionRepositoryProvider)->personal(category); }};

// The entry's value is whatever optional detail() gives, so screens watching it must handle the
// empty case as a value, not as a failure.
const AsyncFamily<QString, std::optional<QuestionDetail>> detailProvider{
    [](Container& c, QString id) { return c.read(questionRepositoryProvider)->detail(id); }};

const AsyncFamily<QString, ModelAnswer> modelAnswerProvider{
    [](Container& c, QString id) { return c.read(questionRepositoryProvider)->modelAnswer(id); }};

const AsyncProvider<QList<Specialty>> specialtiesProvider{
    [](Container& c) { return c.read(questionRepositoryProvider)->specialties(); }};
