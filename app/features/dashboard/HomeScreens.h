#pragma once

class Container;
class Router;

// Registers the dashboard and the privacy notice (the account menu lives on the dashboard).
void registerHomeScreens(Router& router, Container& container);
