#pragma once
#include "http/Caller.h"

#include <nlohmann/json.hpp>
#include <string>

struct ServerContext;

struct StoredObject {
    std::string contentType;
    std::string bytes;
};

// Private document buckets: a user reaches only objects under their own id, never overwrites,
// and shares an object only through a signed address that expires.
class StorageService {
public:
    static constexpr std::size_t kMaxObjectBytes = 10 * 1024 * 1024;
    static constexpr long kMaxSignedSeconds = 7 * 24 * 3600;

    explicit StorageService(ServerContext& ctx);

    nlohmann::json upload(const Caller& caller, const std::string& bucket, const std::string& path,
                          const std::string& contentType, const std::string& bytes);
    nlohmann::json remove(const Caller& caller, const std::string& bucket, const nlohmann::json& body);
    nlohmann::json sign(const Caller& caller, const std::string& bucket, const std::string& path,
                        const nlohmann::json& body);
    StoredObject openSigned(const std::string& bucket, const std::string& path, const std::string& token);
    // Deletes every stored file of the user (their rows go with the user).
    void removeAllOf(const std::string& userId);

private:
    void requireBucket(const std::string& bucket) const;
    std::string ownPath(const Caller& caller, const std::string& path) const;

    ServerContext& _ctx;
};
