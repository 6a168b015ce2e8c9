#include "dev/DevRoutes.h"

#include "core/Clock.h"
#include "http/Http.h"
#include "mail/Outbox.h"
#include "writer/ModelUsage.h"

using nlohmann::json;

namespace {
std::string escapeHtml(const std::string& text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string inboxPage(const json& messages) {
    std::string html = "<!doctype html><html lang=\"en-GB\"><head><meta charset=\"utf-8\">"
                       "<title>Panelwise mail</title><style>body{font-family:sans-serif;margin:2em}"
                       "article{border:1px solid #ccc;border-radius:6px;padding:1em;margin-bottom:1em}"
                       "pre{white-space:pre-wrap}</style></head><body><h1>Panelwise local mail</h1>";
    if (messages.empty())
        html += "<p>No messages yet.</p>";
    for (const json& m : messages)
        html += "<article><h2>" + escapeHtml(m.value("subject", "")) +
                "</h2><p>To: " + escapeHtml(m.value("to", "")) + " &middot; " +
                escapeHtml(m.value("sent_at", "")) + "</p><pre>" + escapeHtml(m.value("body", "")) +
                "</pre></article>";
    return html + "</body></html>";
}

void requireLoopback(const httplib::Request& req) {
    if (!http::isLoopback(req))
        throw ApiError(404, json{{"message", "not found"}});
}
} // namespace

void registerDevRoutes(httplib::Server& server, const Outbox& outbox, Clock& clock, bool testClock,
                       const writer::ModelUsage* modelUsage) {
    auto guarded = [](http::Handler h) { return http::guarded(Service::Dev, std::move(h)); };
    server.Get("/_dev/mail", guarded([&outbox](const auto& req, auto& res) {
                   requireLoopback(req);
                   res.set_content(inboxPage(outbox.messages()), "text/html; charset=utf-8");
               }));
    server.Get("/_dev/mail.json", guarded([&outbox](const auto& req, auto& res) {
                   requireLoopback(req);
                   http::sendJson(res, 200, outbox.messages());
               }));
    server.Get(
        "/_dev/stats", guarded([modelUsage](const auto& req, auto& res) {
            requireLoopback(req);
            http::sendJson(res, 200, json{{"language_model", modelUsage ? modelUsage->toJson() : json()}});
        }));
    if (!testClock)
        return;
    server.Post("/_dev/clock", guarded([&clock](const auto& req, auto& res) {
                    requireLoopback(req);
                    const json body = http::parseBody(req, Service::Dev);
                    if (!body.is_object() || !body.value("advance_seconds", json()).is_number_integer())
                        throw ApiError(400, json{{"message", "advance_seconds (integer) is required"}});
                    clock.advance(std::chrono::seconds(body["advance_seconds"].get<std::int64_t>()));
                    http::sendJson(res, 200, json{{"now", clock.nowIso()}});
                }));
}
