#pragma once

class Container;
class Router;

// Registers the sign-in, code verification and password reset screens.
void registerAuthScreens(Router& router, Container& container);
