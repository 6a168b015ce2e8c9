#pragma once

#include <string>

// SQL fragments that every bank query shares, so the rules of what a candidate sees are written once.
namespace panelwise::bank::sql {

// Questions of the specialty bound at ?N, plus general ones; no filter when ?N is null.
inline std::string specialtyFilter(int parameter) {
    const std::string p = "?" + std::to_string(parameter);
    return "(" + p +
           " IS NULL OR q.specialty_specific = 0 OR EXISTS (SELECT 1 FROM interview_question_specialties s "
           "WHERE s.question_id = q.id AND s.specialty_code = " +
           p + "))";
}

// Joins a question `q` to its category `c` and pathway `w`.
inline constexpr const char* questionJoins = " JOIN interview_categories c ON c.id = q.category_id JOIN "
                                             "interview_pathways w ON w.code = c.pathway_code ";

// A category and pathway that candidates may see: inactive ones never show.
inline constexpr const char* visibleCategory = " c.active = 1 AND w.active = 1 ";

} // namespace panelwise::bank::sql
