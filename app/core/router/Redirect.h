#pragma once

#include "core/router/GateState.h"
#include "core/router/Location.h"

#include <optional>

// The top-level redirect: where `location` must go instead for the session `state`, or none to stay.
std::optional<Location> redirectFor(GateState state, const Location& location);

// The interview route's own redirect, applied after the top-level one.
std::optional<Location> interviewRedirect(const QString& kind, const Location& location);

bool isEntryPage(const QString& path);
bool isSignedOutPage(const QString& path);
