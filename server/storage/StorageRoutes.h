#pragma once
#include <httplib.h>

class CallerResolver;
class StorageService;

// Mounts /storage/v1.
void registerStorageRoutes(httplib::Server& server, StorageService& storage, const CallerResolver& callers);
