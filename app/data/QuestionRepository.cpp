#include "data/QuestionRepository.h"

#include "backend/BackendClient.h"
#include "backend/BackendErrors.h"
#include "backend/QueryBuilder.h"
#include "data/BackendFailure.h"
#include "domain/common/JsonRead.h"

#include <QJsonArray>

// Each request is started here and only its reply is awaited in the readers below: a read still in
// flight holds the request, never the client.

namespace {

QJsonValue orNull(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue();
}

QCoro::Task<QList<CategorySummary>> readCatalogue(QCoro::Task<QJsonValue> request) {
    const QJsonValue reply = co_await std::move(request);
    // No categories at all is a null reply, not a failure.
    co_return reply.isNull() ? QList<CategorySummary>() : JsonRead::readEach<CategorySummary>(reply);
}

QCoro::Task<QList<QuestionSummary>> readQuestions(QCoro::Task<QJsonValue> request) {
    const QJsonValue reply = co_await std::move(request);
    co_return JsonRead::readEach<QuestionSummary>(reply);
}

QCoro::Task<std::optional<QuestionDetail>> readDetail(QCoro::Task<QJsonValue> request) {
    const QJsonValue reply = co_await std::move(request);
    if (reply.isNull())
        co_return std::nullopt;
    if (!reply.isObject())
        throw ReadError(QStringLiteral("the question detail is not an object"));
    co_return QuestionDetail::fromJson(reply.toObject());
}

QCoro::Task<ModelAnswer> readModelAnswer(QCoro::Task<QJsonValue> request) {
    const QJsonValue reply = co_await std::move(request);
    if (!reply.isObject())
        throw ReadError(QStringLiteral("the model answer is not an object"));
    co_return ModelAnswer::fromJson(reply.toObject());
}

// Takes the query by value: its list() runs on the copy this frame keeps.
QCoro::Task<QList<PersonalQuestion>> readPersonal(QueryBuilder query) {
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<PersonalQuestion>(rows);
}

QCoro::Task<QList<Specialty>> readSpecialties(QueryBuilder query) {
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<Specialty>(rows);
}

QCoro::Task<int> readBuilt(QCoro::Task<QJsonValue> request) {
    std::exception_ptr failure;
    try {
        const QJsonValue reply = co_await std::move(request);
        const QJsonValue created = reply.toObject().value(QStringLiteral("created"));
        if (!created.isDouble())
            throw ReadError(QStringLiteral("'created' is not a number"));
        co_return static_cast<int>(created.toDouble());
    } catch (const FunctionError& e) {
        if (e.details.toObject().value(QStringLiteral("error")) ==
            QJsonValue(QStringLiteral("profile_not_confirmed")))
            throw RuleFailure(QStringLiteral("profile_not_confirmed"),
                              QuestionRepository::profileNotConfirmedMessage());
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    BackendFailure::from(failure).raise();
}

} // namespace

QuestionRepository::QuestionRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

const QString& QuestionRepository::profileNotConfirmedMessage() {
    static const QString message = QStringLiteral(
        "Confirm items in your CV and profile, or accept some USPs, first. Personal questions only "
        "use confirmed information.");
    return message;
}

QCoro::Task<QList<CategorySummary>> QuestionRepository::catalogue(QString pathway,
                                                                  std::optional<QString> specialty) {
    QJsonObject params;
    params.insert(QStringLiteral("p_pathway"), pathway);
    params.insert(QStringLiteral("p_specialty"), orNull(specialty));
    return guarded(readCatalogue(m_client->rpc(QStringLiteral("question_catalogue"), params)));
}

QCoro::Task<QList<QuestionSummary>> QuestionRepository::list(QString pathway, int category,
                                                             std::optional<QString> format,
                                                             std::optional<QString> specialty,
                                                             std::optional<QString> subcategory) {
    QJsonObject params;
    params.insert(QStringLiteral("p_pathway"), pathway);
    params.insert(QStringLiteral("p_category"), category);
    params.insert(QStringLiteral("p_specialty"), orNull(specialty));
    params.insert(QStringLiteral("p_subcategory"), orNull(subcategory));
    params.insert(QStringLiteral("p_format"), orNull(format));
    return guarded(readQuestions(m_client->rpc(QStringLiteral("list_questions"), params)));
}

QCoro::Task<std::optional<QuestionDetail>> QuestionRepository::detail(QString id) {
    QJsonObject params;
    params.insert(QStringLiteral("p_id"), id);
    return guarded(readDetail(m_client->rpc(QStringLiteral("question_detail"), params)));
}

QCoro::Task<ModelAnswer> QuestionRepository::modelAnswer(QString questionId) {
    QJsonObject params;
    params.insert(QStringLiteral("p_question"), questionId);
    return guarded(readModelAnswer(m_client->rpc(QStringLiteral("my_model_answer"), params)));
}

QCoro::Task<QList<PersonalQuestion>> QuestionRepository::personal(int category) {
    QueryBuilder query = m_client->from(QStringLiteral("personalised_question_bank"));
    query
        .select(QStringLiteral("id,question_text,tag,interview_categories!inner(number),personalised_model_"
                               "answers(answer_text)"))
        .in(QStringLiteral("tag"), {QStringLiteral("cv_specific"), QStringLiteral("usp_based")})
        .isNull(QStringLiteral("application_id"))
        .eq(QStringLiteral("interview_categories.number"), QJsonValue(category))
        .order(QStringLiteral("created_at"));
    return guarded(readPersonal(std::move(query)));
}

QCoro::Task<int> QuestionRepository::buildPersonal() {
    // Its own mapping: the refusal for an unconfirmed profile has words of its own.
    return readBuilt(m_client->invokeFunction(QStringLiteral("personal-questions"), QJsonObject()));
}

QCoro::Task<QList<Specialty>> QuestionRepository::specialties() {
    QueryBuilder query = m_client->from(QStringLiteral("specialties"));
    query.select(QStringLiteral("code,name"))
        .eq(QStringLiteral("active"), QJsonValue(true))
        .order(QStringLiteral("sort_order"));
    return guarded(readSpecialties(std::move(query)));
}
