#pragma once
#include <httplib.h>

class Clock;
class Outbox;

// Loopback-only developer pages: the mail inbox, and (with `testClock`) a way to move time.
void registerDevRoutes(httplib::Server& server, const Outbox& outbox, Clock& clock, bool testClock);
