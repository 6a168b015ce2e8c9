#include "domain/questions/BankRecords.h"

#include "domain/common/JsonRead.h"

#include <QJsonArray>

using namespace JsonRead;

namespace {
QString k(const char* key) {
    return QString::fromLatin1(key);
}
} // namespace

Specialty Specialty::fromJson(const QJsonObject& row) {
    return Specialty{requiredText(row, k("code")), requiredText(row, k("name"))};
}

SubcategorySummary SubcategorySummary::fromJson(const QJsonObject& object) {
    return SubcategorySummary{requiredText(object, k("code")), requiredText(object, k("name")),
                              count(object, k("published"))};
}

CategorySummary CategorySummary::fromJson(const QJsonObject& object) {
    CategorySummary category;
    category.number = count(object, k("number"));
    category.code = requiredText(object, k("code"));
    category.name = requiredText(object, k("name"));
    category.emphasis = count(object, k("emphasis"));
    category.expectation = textOr(object, k("expectation"));
    category.published = count(object, k("published"));
    category.inReview = count(object, k("in_review"));
    category.personal = count(object, k("personal"));
    for (const QJsonObject& topic : objectList(object, k("subcategories")))
        category.subcategories << SubcategorySummary::fromJson(topic);
    return category;
}

QuestionSummary QuestionSummary::fromJson(const QJsonObject& object) {
    QuestionSummary question;
    question.id = requiredText(object, k("id"));
    question.code = requiredText(object, k("code"));
    question.questionText = requiredText(object, k("question_text"));
    question.questionFormat = requiredText(object, k("question_format"));
    question.difficulty = count(object, k("difficulty"));
    question.isAdvanced = flag(object, k("is_advanced"));
    question.subcategoryName = optionalText(object, k("subcategory_name"));
    question.specialtySpecific = flag(object, k("specialty_specific"));
    return question;
}

QuestionDetail QuestionDetail::fromJson(const QJsonObject& object) {
    QuestionDetail detail;
    detail.summary = QuestionSummary::fromJson(object);
    detail.guidance = optionalText(object, k("guidance"));
    detail.expectedElements = textList(object, k("expected_elements"));
    detail.commonMistakes = textList(object, k("common_mistakes"));
    for (const QJsonObject& followup : objectList(object, k("followups")))
        detail.followups << Followup{requiredText(followup, k("text")), optionalText(followup, k("trigger"))};
    for (const QJsonObject& reference : objectList(object, k("references")))
        detail.references << Reference{requiredText(reference, k("title")),
                                       requiredText(reference, k("url"))};
    detail.competencies = textList(object, k("competencies"));
    detail.specialties = textList(object, k("specialties"));
    detail.categoryName = textOr(object, k("category_name"));
    // A review date that is not a date is no review date, not a broken reply.
    detail.reviewDueAt = dateTime(object, k("review_due_at"));
    return detail;
}

PersonalQuestion PersonalQuestion::fromJson(const QJsonObject& row) {
    PersonalQuestion question;
    question.id = requiredText(row, k("id"));
    question.questionText = requiredText(row, k("question_text"));
    question.fromUsp = row.value(k("tag")) == QJsonValue(k("usp_based"));
    const QJsonValue plans = row.value(k("personalised_model_answers"));
    if (!plans.isNull() && !plans.isUndefined()) {
        if (!plans.isArray())
            throw ReadError(k("'personalised_model_answers' is not a list"));
        const QJsonArray rows = plans.toArray();
        if (!rows.isEmpty()) {
            // Only the first answer row counts.
            if (!rows.first().isObject())
                throw ReadError(k("an answer plan is not an object"));
            question.answerPlan = optionalText(rows.first().toObject(), k("answer_text"));
        }
    }
    return question;
}

ModelAnswer ModelAnswer::fromJson(const QJsonObject& object) {
    ModelAnswer answer;
    answer.access = object.value(k("access")) == QJsonValue(k("ok")) ? ModelAnswerAccess::ok
                                                                     : ModelAnswerAccess::notAvailable;
    answer.answer = optionalText(object, k("answer"));
    answer.structure = optionalText(object, k("structure"));
    return answer;
}
