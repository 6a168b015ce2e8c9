#pragma once

class Container;
class Router;

// Registers the question bank and category screens.
void registerQuestionScreens(Router& router, Container& container);
