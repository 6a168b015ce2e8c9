#pragma once
#include <string>

// Who sent a request: the anonymous role (the key alone) or a signed-in user's session.
struct Caller {
    bool anonymous = true;
    std::string userId;
    std::string sessionId;
    std::string email;
};
