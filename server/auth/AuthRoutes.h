#pragma once
#include <httplib.h>

class AccountService;
class RecoveryService;
class SessionService;
class SessionTokens;

// The parts of the auth service, one per job.
struct AuthServices {
    AccountService& accounts;
    SessionService& sessions;
    RecoveryService& recovery;
    const SessionTokens& tokens;
};

// Mounts /auth/v1.
void registerAuthRoutes(httplib::Server& server, AuthServices auth);
