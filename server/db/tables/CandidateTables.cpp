#include "db/SchemaRegistry.h"
#include "db/tables/TableList.h"

namespace {
using T = ColumnType;
using D = ColumnDefault;

ColumnSpec id() {
    return {"id", T::Text, false, false, D::NewUuid};
}
ColumnSpec owner() {
    return {"user_id", T::Text, true, false, D::Caller};
}
ColumnSpec now(const char* name) {
    return {name, T::Text, false, false, D::Now};
}
ColumnSpec readOnly(const char* name, T type = T::Text) {
    return {name, type};
}
ColumnSpec writable(const char* name, T type = T::Text) {
    return {name, type, true, true};
}

void addProfiles(SchemaRegistry& registry) {
    // Consents change only through their procedures, which also keep an audit record.
    registry.add({.name = "profiles",
                  .ownerColumn = "id",
                  .columns = {readOnly("id"),
                              {"voice_prefs", T::Json, false, true},
                              readOnly("consent_recording_version"),
                              readOnly("consent_cloud_speech", T::Json),
                              readOnly("consent_answer_feedback_version"),
                              readOnly("consent_answer_feedback_at"),
                              readOnly("created_at"),
                              {"updated_at", T::Text, false, false, D::Now}},
                  .canUpdate = true});
}

void addCvTables(SchemaRegistry& registry) {
    registry.add(
        {.name = "candidate_cv_documents",
         .ownerColumn = "user_id",
         .columns = {id(), readOnly("user_id"), readOnly("storage_path"), readOnly("file_name"),
                     readOnly("mime_type"), readOnly("size_bytes", T::Integer), readOnly("extraction_status"),
                     readOnly("is_current", T::Boolean), readOnly("uploaded_at")},
         .canDelete = true});
    registry.add({.name = "candidate_professional_profiles",
                  .ownerColumn = "user_id",
                  .columns = {id(), readOnly("user_id"), readOnly("sections", T::Json),
                              readOnly("reviewed_at"), readOnly("updated_at")},
                  .canDelete = true});
}

void addUsps(SchemaRegistry& registry) {
    registry.add({.name = "candidate_usps",
                  .ownerColumn = "user_id",
                  .columns = {id(),
                              owner(),
                              writable("domain"),
                              writable("statement"),
                              readOnly("evidence"),
                              {"source", T::Text, true, false},
                              writable("status"),
                              readOnly("priority", T::Integer),
                              now("created_at")},
                  .canInsert = true,
                  .canUpdate = true,
                  .canDelete = true});
}

void addJobTables(SchemaRegistry& registry) {
    registry.add(
        {.name = "candidate_job_applications",
         .ownerColumn = "user_id",
         .columns = {id(), owner(), writable("job_title"), writable("employer"), writable("pathway_code"),
                     writable("specialty_code"), readOnly("analysis_status"), readOnly("analysis", T::Json),
                     readOnly("analysed_at"), now("created_at")},
         .canInsert = true,
         .canUpdate = true,
         .canDelete = true});
    registry.add({.name = "candidate_job_documents",
                  .ownerColumn = "user_id",
                  .columns = {id(), readOnly("user_id"), readOnly("application_id"), readOnly("kind"),
                              readOnly("file_name"), readOnly("storage_path"), readOnly("mime_type"),
                              readOnly("created_at")}});
    registry.relate({"candidate_job_documents", "application_id", "candidate_job_applications", "id"});
}

void addPersonalQuestions(SchemaRegistry& registry) {
    registry.add({.name = "personalised_question_bank",
                  .ownerColumn = "user_id",
                  .columns = {id(), readOnly("user_id"), readOnly("application_id"), readOnly("category_id"),
                              readOnly("question_text"), readOnly("tag"), readOnly("created_at")}});
    registry.add({.name = "personalised_model_answers",
                  .ownerColumn = "user_id",
                  .columns = {id(), readOnly("user_id"), readOnly("question_id"), readOnly("answer_text"),
                              readOnly("created_at")}});
    registry.relate({"personalised_model_answers", "question_id", "personalised_question_bank", "id"});
    registry.relate({"personalised_question_bank", "application_id", "candidate_job_applications", "id"});
}
} // namespace

// Tables of one candidate each: a user reaches only the rows that carry their own id.
void tables::addCandidateTables(SchemaRegistry& registry) {
    addProfiles(registry);
    addCvTables(registry);
    addUsps(registry);
    addJobTables(registry);
    addPersonalQuestions(registry);
}
