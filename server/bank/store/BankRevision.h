#pragma once

#include <cstdint>

class Database;

namespace panelwise::bank {

// A number that changes with every write to a table the bank's answers are read from, by any
// connection: the loader at start, a test or an operator editing the file. It is random rather
// than counted, so two databases never share one and an answer kept for one is never given for
// the other.
std::int64_t bankRevision(Database& db);

} // namespace panelwise::bank
