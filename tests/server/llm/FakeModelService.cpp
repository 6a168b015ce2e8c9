/*
 * Runs a loopback HTTP service that answers every POST from a script of replies, under one mutex
 * and one condition variable. Each request is recorded first, then takes the front reply, or the
 * fallback once the script is empty. A held reply waits until script() advances the generation or
 * the destructor sets _stopping, so a test can keep a call pending. script() also forgets the
 * recorded requests, and waitForRequests waits on the same condition variable for them to arrive.
 */
#include "FakeModelService.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

using nlohmann::json;

std::string FakeModelService::Request::header(const std::string& name) const {
    // The library's headers compare names without case.
    const auto found = headers.find(name);
    // An absent header reads as an empty string, which tests use to assert a header was not sent.
    return found == headers.end() ? std::string() : found->second;
}

FakeModelService::FakeModelService(Api api) : _api(api) {
    _server.Post(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
        Reply reply;
        {
            std::unique_lock lock(_mutex);
            // Recording and notifying come before any hold, so waitForRequests sees a request even
            // while its reply is held.
            _requests.push_back({req.path, req.headers, req.body});
            _changed.notify_all();
            if (_script.empty()) {
                reply = _fallback;
            } else {
                reply = _script.front();
                _script.pop_front();
            }
            if (reply.hold) {
                const std::uint64_t held = _generation;
                // wait releases the lock while held, so other requests and script() can proceed; a
                // later script() or the destructor ends the wait.
                _changed.wait(lock, [&] { return _stopping || _generation != held; });
            }
        }
        // write runs outside the lock; a body that is not JSON, or has no string content in its
        // last message, gives an empty user message.
        if (reply.write) {
            // The user message of either API: the last message's content.
            const json body = json::parse(req.body, nullptr, false);
            std::string user;
            if (body.is_object() && body.value("messages", json()).is_array() && !body["messages"].empty() &&
                body["messages"].back().value("content", json()).is_string())
                user = body["messages"].back()["content"].get<std::string>();
            reply.text = reply.write(user);
        }
        res.status = reply.status;
        res.set_content(reply.raw ? reply.text : envelope(reply.text), "application/json");
    });
    // Binding happens before the thread starts, so url() holds a real port once construction
    // returns; a failed bind throws instead.
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port <= 0)
        throw std::runtime_error("the fake model service cannot listen");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    // Bound already: connections wait in the backlog until the thread accepts them.
}

FakeModelService::~FakeModelService() {
    {
        std::lock_guard lock(_mutex);
        // Setting _stopping under the lock releases held handlers first; otherwise stop() and
        // join() could wait on them forever.
        _stopping = true;
        _changed.notify_all();
    }
    _server.stop();
    _thread.join();
}

void FakeModelService::script(std::vector<Reply> replies, Reply fallback) {
    std::lock_guard lock(_mutex);
    _script.assign(replies.begin(), replies.end());
    _fallback = std::move(fallback);
    _requests.clear();
    // A new generation releases every request held under the previous script.
    ++_generation;
    _changed.notify_all();
}

std::vector<FakeModelService::Request> FakeModelService::requests() const {
    std::lock_guard lock(_mutex);
    return _requests;
}

bool FakeModelService::waitForRequests(std::size_t count) const {
    std::unique_lock lock(_mutex);
    // Returns false when 10 seconds pass with fewer than count requests recorded.
    return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _requests.size() >= count; });
}

std::string FakeModelService::envelope(const std::string& text) const {
    if (_api == Api::Messages)
        return json{
            {"id", "msg_test"},          {"type", "message"},
            {"role", "assistant"},       {"content", json::array({{{"type", "text"}, {"text", text}}})},
            {"stop_reason", "end_turn"}, {"usage", {{"input_tokens", 120}, {"output_tokens", 30}}}}
            .dump();
    // Chat envelope; its usage of 100 prompt and 20 completion tokens is what the token counts in
    // the chat tests rest on.
    return json{{"id", "chatcmpl-test"},
                {"object", "chat.completion"},
                {"choices", json::array({{{"index", 0},
                                          {"message", {{"role", "assistant"}, {"content", text}}},
                                          {"finish_reason", "stop"}}})},
                {"usage", {{"prompt_tokens", 100}, {"completion_tokens", 20}, {"total_tokens", 120}}}}
        .dump();
}
