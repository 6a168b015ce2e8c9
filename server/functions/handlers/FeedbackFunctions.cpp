#include "core/ApiError.h"
#include "core/Clock.h"
#include "core/Crypto.h"
#include "db/Database.h"
#include "db/Transaction.h"
#include "functions/FunctionRegistry.h"
#include "functions/handlers/FunctionList.h"
#include "mail/Mailer.h"

#include <array>

#ifndef PANELWISE_SUPPORT_EMAIL
#define PANELWISE_SUPPORT_EMAIL "support@panelwise.local"
#endif

using nlohmann::json;

// Reports of generated content go to support by email. Limit: five reports per user per hour.
namespace {
constexpr int kReportsPerHour = 5;

struct Field {
    const char* name;
    std::size_t maxLength;
};
constexpr std::array<Field, 5> kFields{
    {{"comment", 2000}, {"question", 5000}, {"content", 20000}, {"where", 200}, {"platform", 40}}};

std::size_t characterCount(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

std::string text(const json& body, const Field& field) {
    const auto it = body.find(field.name);
    if (it == body.end() || !it->is_string() || characterCount(it->get<std::string>()) > field.maxLength)
        throw ApiError::function(400, "invalid_request", {{"field", field.name}});
    return it->get<std::string>();
}

json reportFeedback(FunctionCall& call) {
    static const std::array<std::string, 4> reasons{"offensive", "wrong", "unfair", "other"};
    const json reason = call.body.value("reason", json());
    if (!reason.is_string() ||
        std::find(reasons.begin(), reasons.end(), reason.get<std::string>()) == reasons.end())
        throw ApiError::function(400, "invalid_request", {{"field", "reason"}});
    std::array<std::string, kFields.size()> values;
    for (std::size_t i = 0; i < kFields.size(); ++i)
        values[i] = text(call.body, kFields[i]);
    Database& db = call.db;
    const std::int64_t now = call.clock.nowSeconds();
    const std::string id = crypto::newUuid();
    {
        Transaction tx(db);
        const auto recent =
            db.query("SELECT COUNT(*) FROM feedback_reports WHERE user_id = ? AND created_at > ?",
                     {call.caller.userId, now - 3600});
        if (intOf(recent.front()[0]) >= kReportsPerHour)
            throw ApiError::function(429, "report_limit");
        db.execute(
            "INSERT INTO feedback_reports (id, user_id, reason, comment, question, content, where_seen, "
            "platform, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
            {id, call.caller.userId, reason.get<std::string>(), values[0], values[1], values[2], values[3],
             values[4], now});
        tx.commit();
    }
    const std::string body = "Report " + id + "\nFrom: " + call.caller.email +
                             "\nReason: " + reason.get<std::string>() + "\nWhere: " + values[3] +
                             "\nPlatform: " + values[4] + "\n\nComment:\n" + values[0] + "\n\nQuestion:\n" +
                             values[1] + "\n\nContent:\n" + values[2] + "\n";
    // Sent after the commit so that the slow write holds no lock; a report that support never
    // received is taken back and does not count against the hourly limit.
    if (!call.mailer.send(PANELWISE_SUPPORT_EMAIL,
                          "Panelwise content report (" + reason.get<std::string>() + ")", body)) {
        db.execute("DELETE FROM feedback_reports WHERE id = ?", {id});
        throw ApiError::function(424, "delivery_failed");
    }
    return json{{"id", id}};
}
} // namespace

void functions::addFeedbackFunctions(FunctionRegistry& registry) {
    registry.add("report-feedback", {reportFeedback});
}
