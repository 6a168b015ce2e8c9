#pragma once

class Container;
class Router;

// Registers the USP screen (/usps).
void registerUspScreens(Router& router, Container& container);
