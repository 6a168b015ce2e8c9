#include "practice/PracticeSessions.h"

#include <algorithm>

using nlohmann::json;

namespace practice {

bool lockedElsewhere(Database& db, const std::string& userId, const std::string& installation,
                     std::int64_t now) {
    const auto rows =
        db.query("SELECT installation_id, expires_at FROM interview_locks WHERE user_id = ?", {userId});
    return !rows.empty() && textOf(rows.front()[0]) != installation && intOf(rows.front()[1]) > now;
}

void takeLock(Database& db, const std::string& userId, const std::string& installation,
              const std::string& sessionId, std::int64_t now) {
    db.execute(
        "INSERT INTO interview_locks (user_id, installation_id, session_id, expires_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT (user_id) DO UPDATE SET installation_id = excluded.installation_id, "
        "session_id = excluded.session_id, expires_at = excluded.expires_at",
        {userId, installation, sessionId, now + kLockSeconds});
}

void finishSession(Database& db, const std::string& sessionId, const std::string& status,
                   const std::string& nowIso) {
    db.execute("UPDATE interview_sessions SET status = ?, completed_at = ?, current_question_id = NULL "
               "WHERE id = ? AND status = 'in_progress'",
               {status, status == "completed" ? SqlValue(nowIso) : SqlValue(nullptr), sessionId});
    db.execute("DELETE FROM interview_locks WHERE session_id = ?", {sessionId});
}

json questionReply(Database& db, const std::string& interviewQuestionId) {
    const auto rows =
        db.query("SELECT q.id, q.question_text, b.question_format, q.persona, q.number, s.total "
                 "FROM interview_session_questions q JOIN interview_sessions s ON s.id = q.session_id "
                 "LEFT JOIN interview_questions b ON b.id = q.bank_question_id WHERE q.id = ?",
                 {interviewQuestionId});
    const SqlRow& row = rows.at(0);
    return json{{"interview_question_id", textOf(row[0])},
                {"question_text", textOf(row[1])},
                {"question_format", isNull(row[2]) ? json(nullptr) : json(textOf(row[2]))},
                {"persona", textOf(row[3])},
                {"number", intOf(row[4])},
                {"total", intOf(row[5])}};
}

std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace practice
