#pragma once
#include "writer/Writer.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// What a model's reply must be before anything of it is used: the shape asked for, values that
// exist in the bank or the candidate's own input, bounded lengths, and no contact details or
// patient identifiers in any text. A reply that fails any check is not used at all.
namespace writer::checks {

// No patient identifier and no contact details (email, phone, postcode, link).
bool cleanText(const std::string& text, int currentYear);

// The model's scores, strengths, weaknesses, missing elements (each one of the question's own
// elements) and improved answer; the memory aid and method are the caller's.
std::optional<practice::Assessment> assessment(const nlohmann::json& reply,
                                               const practice::QuestionForAssessment& question,
                                               const std::string& answer, int currentYear);

// {"followup": index or null}: the outer none is a broken reply, the inner one "ask nothing".
std::optional<std::optional<std::size_t>> followUp(const nlohmann::json& reply, std::size_t optionCount);

// {"items": [{"index", "section"}]}: every item exactly once, each in one of the eighteen sections.
std::optional<std::vector<cv::Section>> sections(const nlohmann::json& reply, std::size_t itemCount);

// {"usps": [{"domain", "statement", "item"}]}: a known area, a first-person statement of at
// most 300 characters, and the confirmed item it rests on (quoted as the candidate confirmed it).
std::optional<std::vector<usp::Suggestion>>
usps(const nlohmann::json& reply, const std::vector<jobs::ProfileItem>& items, int currentYear);

// {"questions": [{"index", "question", "answer_plan"}]}: one per source, in any order.
std::optional<std::vector<cv::WrittenQuestion>> questions(const nlohmann::json& reply,
                                                          std::size_t sourceCount, int currentYear);

struct JobJudgement {
    std::vector<jobs::Match> matches; // one per criterion, in the criteria's order
    std::vector<jobs::TailoredQuestion> questions;
};
// {"criteria": [{"index", "status": "met" | "partly" | "not_met", "item"}], "questions":
// [{"tag", "text"}]}: every criterion once; met and partly name the confirmed item that shows it.
std::optional<JobJudgement> job(const nlohmann::json& reply, std::size_t criterionCount,
                                const std::vector<jobs::ProfileItem>& items, int currentYear);

} // namespace writer::checks
