#pragma once
#include <httplib.h>

class Clock;
class Outbox;
namespace writer {
class ModelUsage;
}

// Loopback-only developer pages: the mail inbox, the language model's usage (`/_dev/stats`; null
// without a model), and (with `testClock`) a way to move time.
void registerDevRoutes(httplib::Server& server, const Outbox& outbox, Clock& clock, bool testClock,
                       const writer::ModelUsage* modelUsage = nullptr);
