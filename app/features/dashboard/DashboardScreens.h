#pragma once

#include "features/dashboard/DashboardPage.h"

class Container;
class Router;

// Registers the dashboard; `accountAction` makes the account menu its app bar carries.
void registerDashboardScreens(Router& router, Container& container,
                              DashboardPage::AccountAction accountAction);
