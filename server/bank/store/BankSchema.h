#pragma once

#include <string>

namespace panelwise::bank {

// The tables of the shared question bank. Pathways, specialties and the personal questions are
// the server's own tables; these hang off them.
//
// Questions keep their list fields as JSON arrays: they are always read whole, with the question.
// Rows are never deleted by a reload (a candidate's history may point at them): questions that
// leave the content become "retired" and categories inactive.
std::string bankSchemaSql();

} // namespace panelwise::bank
