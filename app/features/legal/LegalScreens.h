#pragma once

class Router;

// Registers the privacy notice, readable signed in or out.
void registerLegalScreens(Router& router);
