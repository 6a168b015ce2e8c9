#pragma once

#include <string>
#include <string_view>

namespace panelwise::bank {

// A UUID-shaped identifier derived from a name (a question's code). The same content gives the
// same identifiers on every machine and at every load, so a candidate's history keeps pointing at
// the right question after the bank is reloaded or rebuilt.
std::string stableId(std::string_view kind, std::string_view name);

} // namespace panelwise::bank
