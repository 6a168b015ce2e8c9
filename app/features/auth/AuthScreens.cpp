#include "features/auth/AuthScreens.h"

void registerAuthScreens(Router&, Container&) {}
