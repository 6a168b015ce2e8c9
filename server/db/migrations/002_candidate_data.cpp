#include "db/migrations/MigrationList.h"

// Reference tables, every candidate table and the server's own records of consents and reports.
// Every candidate row hangs off its user, so deleting the user deletes them all.
Migration migrations::m002CandidateData() {
    return {2, "candidate_data", R"SQL(
CREATE TABLE interview_pathways (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  description TEXT,
  active INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE specialties (
  code TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE profiles (
  id TEXT PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
  voice_prefs TEXT,
  consent_recording_version TEXT,
  consent_cloud_speech TEXT NOT NULL DEFAULT '{}',
  consent_answer_feedback_version TEXT,
  consent_answer_feedback_at TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE TABLE candidate_cv_documents (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  storage_path TEXT NOT NULL,
  file_name TEXT NOT NULL,
  mime_type TEXT NOT NULL,
  size_bytes INTEGER NOT NULL,
  extraction_status TEXT NOT NULL DEFAULT 'pending',
  is_current INTEGER NOT NULL DEFAULT 1,
  uploaded_at TEXT NOT NULL
);
CREATE INDEX candidate_cv_documents_user ON candidate_cv_documents(user_id);
CREATE TABLE candidate_professional_profiles (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL UNIQUE REFERENCES users(id) ON DELETE CASCADE,
  sections TEXT NOT NULL DEFAULT '{}',
  reviewed_at TEXT,
  updated_at TEXT NOT NULL
);
CREATE TABLE candidate_usps (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  domain TEXT NOT NULL,
  statement TEXT NOT NULL,
  evidence TEXT,
  source TEXT NOT NULL,
  status TEXT NOT NULL CHECK (status IN ('suggested','accepted','rejected')),
  priority INTEGER,
  created_at TEXT NOT NULL
);
CREATE INDEX candidate_usps_user ON candidate_usps(user_id);
CREATE TABLE candidate_job_applications (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  job_title TEXT NOT NULL,
  employer TEXT,
  pathway_code TEXT,
  specialty_code TEXT,
  analysis_status TEXT NOT NULL DEFAULT 'pending',
  analysis TEXT,
  analysed_at TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX candidate_job_applications_user ON candidate_job_applications(user_id);
CREATE TABLE candidate_job_documents (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  application_id TEXT NOT NULL REFERENCES candidate_job_applications(id) ON DELETE CASCADE,
  kind TEXT NOT NULL,
  file_name TEXT,
  storage_path TEXT,
  mime_type TEXT,
  pasted_text TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX candidate_job_documents_application ON candidate_job_documents(application_id);
CREATE TABLE personalised_question_bank (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  application_id TEXT REFERENCES candidate_job_applications(id) ON DELETE CASCADE,
  category_id TEXT,
  question_text TEXT NOT NULL,
  tag TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX personalised_question_bank_user ON personalised_question_bank(user_id);
CREATE TABLE personalised_model_answers (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  question_id TEXT NOT NULL REFERENCES personalised_question_bank(id) ON DELETE CASCADE,
  answer_text TEXT NOT NULL,
  created_at TEXT NOT NULL
);
CREATE INDEX personalised_model_answers_question ON personalised_model_answers(question_id);
CREATE TABLE consent_events (
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  purpose TEXT NOT NULL,
  granted INTEGER NOT NULL,
  version TEXT,
  platform TEXT,
  engine TEXT,
  at TEXT NOT NULL
);
CREATE TABLE feedback_reports (
  id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  reason TEXT NOT NULL,
  comment TEXT NOT NULL,
  question TEXT NOT NULL,
  content TEXT NOT NULL,
  where_seen TEXT NOT NULL,
  platform TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX feedback_reports_user ON feedback_reports(user_id, created_at);
)SQL"};
}
