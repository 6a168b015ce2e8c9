#include "storage/StorageRoutes.h"

#include "http/CallerResolver.h"
#include "http/Http.h"
#include "storage/StorageService.h"

void registerStorageRoutes(httplib::Server& server, StorageService& storage, const CallerResolver& callers) {
    auto guarded = [](http::Handler h) { return http::guarded(Service::Storage, std::move(h)); };
    server.Post(R"(/storage/v1/object/sign/([^/]+)/(.+))", guarded([&](const auto& req, auto& res) {
                    const Caller caller = callers.resolve(req, Service::Storage);
                    http::sendJson(res, 200,
                                   storage.sign(caller, req.matches[1], req.matches[2],
                                                http::parseBody(req, Service::Storage)));
                }));
    // Opened as a plain address, so it carries no key: the signed token is the credential.
    server.Get(R"(/storage/v1/object/sign/([^/]+)/(.+))", guarded([&](const auto& req, auto& res) {
                   const StoredObject object =
                       storage.openSigned(req.matches[1], req.matches[2], req.get_param_value("token"));
                   res.set_header("Cache-Control", "private, no-store");
                   res.set_content(object.bytes, object.contentType.c_str());
               }));
    server.Post(R"(/storage/v1/object/([^/]+)/(.+))", guarded([&](const auto& req, auto& res) {
                    const Caller caller = callers.resolve(req, Service::Storage);
                    http::sendJson(res, 200,
                                   storage.upload(caller, req.matches[1], req.matches[2],
                                                  req.get_header_value("Content-Type"), req.body));
                }));
    server.Delete(R"(/storage/v1/object/([^/]+))", guarded([&](const auto& req, auto& res) {
                      const Caller caller = callers.resolve(req, Service::Storage);
                      http::sendJson(
                          res, 200,
                          storage.remove(caller, req.matches[1], http::parseBody(req, Service::Storage)));
                  }));
}
