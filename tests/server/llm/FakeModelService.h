#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <httplib.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A language-model service on loopback that answers as the test scripts it, in either API's
// shape, and records every request it gets (path, headers, body). Replies are taken in order;
// when the script runs out, `fallback` answers.
class FakeModelService {
  public:
    enum class Api { Chat, Messages };

    struct Reply {
        Reply() = default;
        Reply(int status_, std::string text_, bool hold_ = false, bool raw_ = false)
            : status(status_), text(std::move(text_)), hold(hold_), raw(raw_) {}
        explicit Reply(std::function<std::string(const std::string&)> write_) : write(std::move(write_)) {}

        int status = 200;
        std::string text;  // what the model wrote; wrapped in the API's envelope
        bool hold = false; // keep the request waiting until the test is over (a slow service)
        bool raw = false;  // `text` is the whole body, not wrapped
        // When set, writes the model's text from the user message of the request instead.
        std::function<std::string(const std::string& userMessage)> write;
    };

    struct Request {
        std::string path;
        httplib::Headers headers;
        std::string body;
        std::string header(const std::string& name) const;
    };

    explicit FakeModelService(Api api);
    ~FakeModelService();
    FakeModelService(const FakeModelService&) = delete;
    FakeModelService& operator=(const FakeModelService&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(_port); }
    // Replaces the script, lets go of any request held so far and forgets the requests recorded.
    void script(std::vector<Reply> replies, Reply fallback = {500, "", false, true});
    std::vector<Request> requests() const;
    // Blocks until `count` requests were recorded (10 s at most); false when they never came.
    bool waitForRequests(std::size_t count) const;

    std::string envelope(const std::string& text) const;

  private:
    Api _api;
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::deque<Reply> _script;
    Reply _fallback;
    std::vector<Request> _requests;
    std::uint64_t _generation = 0; // moves on at each script, releasing what was held
    bool _stopping = false;
};
