#pragma once

class Container;
class Router;

// The practice screen's two routes: one bank question, and a full interview of a kind on a pathway.
void registerPracticeScreens(Router& router, Container& container);
