#include "bank/store/BankSchema.h"

namespace panelwise::bank {

std::string bankSchemaSql() {
    return R"SQL(
CREATE TABLE interview_categories (
  id TEXT PRIMARY KEY,
  pathway_code TEXT NOT NULL REFERENCES interview_pathways(code),
  number INTEGER NOT NULL,
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  emphasis INTEGER NOT NULL,
  expectation TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  UNIQUE (pathway_code, code)
);
CREATE INDEX interview_categories_pathway ON interview_categories(pathway_code, number);
CREATE TABLE interview_topics (
  id TEXT PRIMARY KEY,
  category_id TEXT NOT NULL REFERENCES interview_categories(id),
  code TEXT NOT NULL,
  name TEXT NOT NULL,
  sort_order INTEGER NOT NULL,
  UNIQUE (category_id, code)
);
CREATE TABLE interview_questions (
  id TEXT PRIMARY KEY,
  code TEXT NOT NULL UNIQUE,
  category_id TEXT NOT NULL REFERENCES interview_categories(id),
  topic_id TEXT REFERENCES interview_topics(id) ON DELETE SET NULL,
  status TEXT NOT NULL CHECK (status IN ('published', 'in_review', 'retired')),
  question_format TEXT NOT NULL,
  difficulty INTEGER NOT NULL,
  is_advanced INTEGER NOT NULL,
  specialty_specific INTEGER NOT NULL,
  question_text TEXT NOT NULL,
  guidance TEXT NOT NULL,
  expected_elements TEXT NOT NULL,
  common_mistakes TEXT NOT NULL,
  followups TEXT NOT NULL,
  competencies TEXT NOT NULL,
  reference_links TEXT NOT NULL,
  memory_aid TEXT,
  review_due_at TEXT,
  sort_order INTEGER NOT NULL
);
CREATE INDEX interview_questions_category ON interview_questions(category_id, status, sort_order);
CREATE INDEX interview_questions_topic ON interview_questions(topic_id);
CREATE TABLE interview_question_specialties (
  question_id TEXT NOT NULL REFERENCES interview_questions(id) ON DELETE CASCADE,
  specialty_code TEXT NOT NULL REFERENCES specialties(code),
  PRIMARY KEY (question_id, specialty_code)
);
CREATE INDEX interview_question_specialties_code ON interview_question_specialties(specialty_code, question_id);
CREATE TABLE model_answers (
  question_id TEXT PRIMARY KEY REFERENCES interview_questions(id) ON DELETE CASCADE,
  structure TEXT NOT NULL,
  answer_text TEXT NOT NULL
);
CREATE INDEX personalised_question_bank_category ON personalised_question_bank(user_id, category_id);
)SQL";
}

} // namespace panelwise::bank
