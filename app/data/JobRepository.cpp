#include "data/JobRepository.h"

#include "backend/BackendClient.h"
#include "backend/BackendErrors.h"
#include "backend/QueryBuilder.h"
#include "backend/StorageBucket.h"
#include "data/BackendFailure.h"
#include "data/SignedInUser.h"
#include "domain/common/JsonRead.h"
#include "domain/profile/CvDocument.h"

#include <QJsonArray>

namespace {

const QString kApplications = QStringLiteral("candidate_job_applications");
const QString kColumns = QStringLiteral(
    "id, job_title, employer, pathway_code, specialty_code, analysis_status, analysis, analysed_at");

QJsonValue textOrNull(const std::optional<QString>& text) {
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QCoro::Task<QList<JobApplication>> readList(std::shared_ptr<BackendClient> client) {
    QueryBuilder query = client->from(kApplications);
    query.select(kColumns).order(QStringLiteral("created_at"), false);
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<JobApplication>(rows);
}

QCoro::Task<JobApplication> readOne(std::shared_ptr<BackendClient> client, QString id) {
    QueryBuilder query = client->from(kApplications);
    query.select(kColumns).eq(QStringLiteral("id"), QJsonValue(id));
    const QJsonObject row = co_await query.single();
    co_return JobApplication::fromJson(row);
}

QCoro::Task<QString> insert(std::shared_ptr<BackendClient> client, QJsonObject row) {
    row.insert(QStringLiteral("user_id"), requireSignedInUser(*client));
    const QueryBuilder query = client->from(kApplications);
    const QJsonValue rows(row);
    const QJsonArray inserted = co_await query.insert(rows, true);
    if (inserted.isEmpty() || !inserted.first().isObject())
        throw ReadError(QStringLiteral("the new application was not returned"));
    co_return JsonRead::requiredText(inserted.first().toObject(), QStringLiteral("id"));
}

QCoro::Task<QList<JobDocument>> readDocuments(std::shared_ptr<BackendClient> client, QString applicationId) {
    QueryBuilder query = client->from(QStringLiteral("candidate_job_documents"));
    query.select(QStringLiteral("id, kind, file_name, storage_path"))
        .eq(QStringLiteral("application_id"), QJsonValue(applicationId));
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<JobDocument>(rows);
}

QCoro::Task<QList<TailoredQuestion>> readQuestions(std::shared_ptr<BackendClient> client,
                                                   QString applicationId) {
    QueryBuilder query = client->from(QStringLiteral("personalised_question_bank"));
    query.select(QStringLiteral("id, tag, question_text"))
        .eq(QStringLiteral("application_id"), QJsonValue(applicationId))
        .order(QStringLiteral("created_at"), false);
    const QJsonArray rows = co_await query.list();
    co_return JsonRead::readEach<TailoredQuestion>(rows);
}

// Registers a document; removes the stored file it replaced, if any.
QCoro::Task<void> setDocument(std::shared_ptr<BackendClient> client, QJsonObject params) {
    const QString procedure = QStringLiteral("set_job_document");
    const QJsonValue reply = co_await client->rpc(procedure, std::move(params));
    const QJsonValue replaced = reply.toObject().value(QStringLiteral("replaced_path"));
    if (!replaced.isString())
        co_return;
    const QStringList paths(replaced.toString());
    co_await client->storage(JobRepository::bucket()).remove(paths);
}

QCoro::Task<void> uploadSteps(std::shared_ptr<BackendClient> client, QString applicationId, QString kind,
                              QString fileName, QByteArray bytes) {
    const QString extension = DocumentFiles::extension(fileName);
    const QString contentType = DocumentFiles::contentType(extension).value_or(QString());
    const QString path = newObjectPath(requireSignedInUser(*client), extension);
    co_await client->storage(JobRepository::bucket()).upload(path, std::move(bytes), contentType);
    QJsonObject params;
    params.insert(QStringLiteral("p_application"), applicationId);
    params.insert(QStringLiteral("p_kind"), kind);
    params.insert(QStringLiteral("p_storage_path"), path);
    params.insert(QStringLiteral("p_file_name"), fileName);
    params.insert(QStringLiteral("p_mime_type"), contentType);
    co_await setDocument(client, std::move(params));
}

QCoro::Task<void> removeSteps(std::shared_ptr<BackendClient> client, QString applicationId) {
    const QList<JobDocument> documents = co_await readDocuments(client, applicationId);
    QStringList paths;
    for (const JobDocument& document : documents)
        if (document.storagePath)
            paths << *document.storagePath;
    if (!paths.isEmpty())
        co_await client->storage(JobRepository::bucket()).remove(paths);
    QueryBuilder query = client->from(kApplications);
    query.eq(QStringLiteral("id"), QJsonValue(applicationId));
    co_await query.remove();
}

AppFailure analyseFailure(const FunctionError& error) {
    const QJsonValue code = error.details.toObject().value(QStringLiteral("error"));
    const QString text = code.isString() ? code.toString() : QString();
    if (text == QLatin1String("no_documents"))
        return AppFailure::rule(text,
                                QStringLiteral("Add the job description or person specification first."));
    if (text == QLatin1String("no_criteria_found"))
        return AppFailure::rule(text,
                                QStringLiteral("We could not find any criteria in the person specification. "
                                               "Try pasting the text instead."));
    if (text == QLatin1String("unreadable_file"))
        return AppFailure::rule(text,
                                QStringLiteral("We could not read that file. Try pasting the text instead."));
    return AppFailure::rule(text.isEmpty() ? QStringLiteral("analysis_failed") : text,
                            QStringLiteral("Analysis failed. Please try again."));
}

QCoro::Task<void> runAnalysis(std::shared_ptr<BackendClient> client, QString applicationId) {
    std::optional<AppFailure> failure;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("application_id"), applicationId);
        const QString function = QStringLiteral("job-analyse");
        co_await client->invokeFunction(function, std::move(body));
    } catch (const FunctionError& error) {
        failure = analyseFailure(error);
    } catch (...) {
        failure = BackendFailure::from(std::current_exception());
    }
    if (failure)
        failure->raise();
}

} // namespace

const QString& JobRepository::bucket() {
    static const QString name = QStringLiteral("job-documents");
    return name;
}

JobRepository::JobRepository(std::shared_ptr<BackendClient> client) : m_client(std::move(client)) {}

QCoro::Task<QList<JobApplication>> JobRepository::list() {
    return guarded(readList(m_client));
}

QCoro::Task<JobApplication> JobRepository::get(QString id) {
    return guarded(readOne(m_client, std::move(id)));
}

QCoro::Task<QString> JobRepository::create(QString employer, QString jobTitle,
                                           std::optional<QString> pathwayCode,
                                           std::optional<QString> specialtyCode) {
    QJsonObject row;
    row.insert(QStringLiteral("job_title"), jobTitle.trimmed());
    const QString place = employer.trimmed();
    row.insert(QStringLiteral("employer"),
               place.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(place));
    row.insert(QStringLiteral("pathway_code"), textOrNull(pathwayCode));
    row.insert(QStringLiteral("specialty_code"), textOrNull(specialtyCode));
    return guarded(insert(m_client, std::move(row)));
}

QCoro::Task<QList<JobDocument>> JobRepository::documents(QString applicationId) {
    return guarded(readDocuments(m_client, std::move(applicationId)));
}

QCoro::Task<QList<TailoredQuestion>> JobRepository::questions(QString applicationId) {
    return guarded(readQuestions(m_client, std::move(applicationId)));
}

QCoro::Task<void> JobRepository::paste(QString applicationId, QString kind, QString text) {
    QJsonObject params;
    params.insert(QStringLiteral("p_application"), applicationId);
    params.insert(QStringLiteral("p_kind"), kind);
    params.insert(QStringLiteral("p_pasted_text"), text);
    return guarded(setDocument(m_client, std::move(params)));
}

QCoro::Task<void> JobRepository::uploadFile(QString applicationId, QString kind, QString fileName,
                                            QByteArray bytes) {
    if (const std::optional<QString> problem = DocumentFiles::validate(fileName, bytes.size()))
        AppFailure::rule(QStringLiteral("invalid_file"), *problem).raise();
    return guarded(uploadSteps(m_client, std::move(applicationId), std::move(kind), std::move(fileName),
                               std::move(bytes)));
}

QCoro::Task<void> JobRepository::remove(QString applicationId) {
    return guarded(removeSteps(m_client, std::move(applicationId)));
}

QCoro::Task<void> JobRepository::analyse(QString applicationId) {
    return runAnalysis(m_client, std::move(applicationId));
}
