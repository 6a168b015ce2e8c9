#pragma once

#include "bank/store/QuestionFilter.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Database;

namespace panelwise::bank {

// The bank's answers kept in memory as the JSON text they are sent as. The bank changes only when
// it is loaded, so a catalogue or a question list is read from the tables once and then served from
// here until the bank revision moves (any write to a bank table, by any connection); the caller's own
// personal counts are read afresh for every catalogue. At most kMaxAnswers answers are kept: the
// filters come from the client, and unknown values must not grow the cache without end.
class BankCache {
  public:
    static constexpr std::size_t kMaxAnswers = 256;

    std::string catalogue(Database& db, const std::optional<std::string>& pathway,
                          const std::optional<std::string>& specialty, const std::string& userId);
    std::string list(Database& db, const QuestionFilter& filter);

  private:
    // One category of a catalogue: its id and its JSON object without "personal", from after the
    // opening brace, so that the caller's count is put in front without building the object again.
    struct Category {
        std::string id;
        std::string rest;
    };
    // Empties the cache when the bank has changed since it was filled. The caller holds the
    // database lock, so what it then reads belongs to the revision seen here.
    void follow(Database& db);
    void makeRoom();

    std::mutex _mutex;
    std::optional<std::int64_t> _revision;
    std::map<std::string, std::vector<Category>> _catalogues;
    std::map<std::string, std::string> _lists;
};

} // namespace panelwise::bank
