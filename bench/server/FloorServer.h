#pragma once
// The smallest server the HTTP library allows: one route that answers a fixed body, with the
// settings and thread model of panelwise-server (TCP_NODELAY, the library's default thread pool
// and keep-alive limits). It runs in the bench's own process, beside the real server, so that a
// figure and its floor come from the same run on the same machine.
#include <httplib.h>

#include <stdexcept>
#include <string>
#include <thread>

class FloorServer {
  public:
    // Answers GET and POST on `path` (taken literally) with `body` as JSON.
    FloorServer(const std::string& path, std::string body) : _body(std::move(body)) {
        _server.set_tcp_nodelay(true);
        const auto answer = [this](const httplib::Request&, httplib::Response& res) {
            res.set_content(_body, "application/json; charset=utf-8");
        };
        _server.Get(path, answer);
        _server.Post(path, answer);
        _port = _server.bind_to_any_port("127.0.0.1");
        if (_port <= 0)
            throw std::runtime_error("the floor server cannot listen");
        // The socket already listens: connections made before the loop starts wait in its backlog.
        _thread = std::thread([this] { _server.listen_after_bind(); });
    }
    ~FloorServer() {
        // stop() before the loop has started would leave the loop running for ever.
        while (!_server.is_running())
            std::this_thread::yield();
        _server.stop();
        _thread.join();
    }
    FloorServer(const FloorServer&) = delete;
    FloorServer& operator=(const FloorServer&) = delete;

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }

  private:
    std::string _body;
    httplib::Server _server;
    int _port = -1;
    std::thread _thread;
};
