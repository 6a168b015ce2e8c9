#pragma once
#include "db/Database.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

// What the practice procedures and the practice-turn function share: the interview lock, the
// finishing of a session and the reply that puts a question in front of the candidate.
namespace practice {

// The lock lasts this long after the last beat; the app beats every 45 s, so two beats may be lost.
constexpr std::int64_t kLockSeconds = 120;
constexpr std::size_t kMaxAnswerCharacters = 20000;
// A turn claimed by a request that never finished (the server stopped mid-assessment) may be
// taken over after this long.
constexpr std::int64_t kStaleClaimSeconds = 60;

// Whether another installation of the user holds an unexpired lock.
bool lockedElsewhere(Database& db, const std::string& userId, const std::string& installation,
                     std::int64_t now);
void takeLock(Database& db, const std::string& userId, const std::string& installation,
              const std::string& sessionId, std::int64_t now);
// Ends the session as completed or abandoned and releases the user's lock when it was this session's.
void finishSession(Database& db, const std::string& sessionId, const std::string& status,
                   const std::string& nowIso);

// The reply fields of one asked question: interview_question_id, question_text, question_format,
// persona, number, total.
nlohmann::json questionReply(Database& db, const std::string& interviewQuestionId);

std::size_t characterCount(const std::string& text);

} // namespace practice
