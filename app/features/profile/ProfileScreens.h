#pragma once

class Container;
class Router;

// Registers the CV and profile screen (/profile).
void registerProfileScreens(Router& router, Container& container);
