#pragma once

class Container;
class Router;

// Registers the interview history (/history) and the report of one session (/report/:id).
void registerReportScreens(Router& router, Container& container);
