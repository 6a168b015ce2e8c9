#pragma once
#include <httplib.h>

class AuthService;

// Mounts /auth/v1.
void registerAuthRoutes(httplib::Server& server, AuthService& auth);
