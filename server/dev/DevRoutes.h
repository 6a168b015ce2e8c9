#pragma once
#include <httplib.h>

struct ServerContext;

// Loopback-only developer pages: the mail inbox, and (with --test-clock) a way to move time.
void registerDevRoutes(httplib::Server& server, ServerContext& ctx);
