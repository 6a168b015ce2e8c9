#include "features/dashboard/HomeScreens.h"

void registerHomeScreens(Router&, Container&) {}
