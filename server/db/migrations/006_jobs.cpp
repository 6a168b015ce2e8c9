#include "db/migrations/MigrationList.h"

// Job analyses and the USP ranking, on the tables of migration 2.
// - An analysis is claimed by one request at a time: `analysis_claim` names the request and
//   `analysis_claimed_at` (server seconds) lets a claim left by a stopped server be taken over.
// - A new application has no current analysis ("not_started"), whatever the old default said.
// - A USP that stops being accepted leaves the top five, so a ranking only ever holds accepted ones.
// - Texts the candidate types through the data API may not be blank nor longer than the editors
//   allow, so that no client can store pages where a line belongs. (The editor's five-character
//   minimum for a USP stays the editor's.)
Migration migrations::m006Jobs() {
    return {6, "jobs", R"SQL(
ALTER TABLE candidate_job_applications ADD COLUMN analysis_claim TEXT;
ALTER TABLE candidate_job_applications ADD COLUMN analysis_claimed_at INTEGER;
UPDATE candidate_job_applications SET analysis_status = 'not_started' WHERE analysis_status = 'pending';
CREATE TRIGGER candidate_job_applications_not_started AFTER INSERT ON candidate_job_applications
WHEN NEW.analysis_status = 'pending'
BEGIN
  UPDATE candidate_job_applications SET analysis_status = 'not_started' WHERE id = NEW.id;
END;
CREATE TRIGGER candidate_job_applications_limits_insert BEFORE INSERT ON candidate_job_applications
WHEN length(trim(NEW.job_title)) = 0 OR length(NEW.job_title) > 300 OR length(NEW.employer) > 300
  OR length(NEW.pathway_code) > 64 OR length(NEW.specialty_code) > 64
BEGIN
  SELECT RAISE(ABORT, 'job application text out of range');
END;
CREATE TRIGGER candidate_job_applications_limits_update
BEFORE UPDATE OF job_title, employer, pathway_code, specialty_code ON candidate_job_applications
WHEN length(trim(NEW.job_title)) = 0 OR length(NEW.job_title) > 300 OR length(NEW.employer) > 300
  OR length(NEW.pathway_code) > 64 OR length(NEW.specialty_code) > 64
BEGIN
  SELECT RAISE(ABORT, 'job application text out of range');
END;
CREATE UNIQUE INDEX candidate_job_documents_one_per_kind ON candidate_job_documents(application_id, kind);
CREATE TRIGGER candidate_usps_limits_insert BEFORE INSERT ON candidate_usps
WHEN length(trim(NEW.statement)) = 0 OR length(NEW.statement) > 300 OR length(NEW.domain) > 64
  OR length(NEW.source) > 64
BEGIN
  SELECT RAISE(ABORT, 'usp text out of range');
END;
CREATE TRIGGER candidate_usps_limits_update BEFORE UPDATE OF statement, domain ON candidate_usps
WHEN length(trim(NEW.statement)) = 0 OR length(NEW.statement) > 300 OR length(NEW.domain) > 64
BEGIN
  SELECT RAISE(ABORT, 'usp text out of range');
END;
CREATE TRIGGER candidate_usps_leave_top_five AFTER UPDATE OF status ON candidate_usps
WHEN NEW.status <> 'accepted' AND NEW.priority IS NOT NULL
BEGIN
  UPDATE candidate_usps SET priority = NULL WHERE id = NEW.id;
END;
)SQL"};
}
