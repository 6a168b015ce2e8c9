#pragma once

class Container;
class Router;

// Registers the jobs page (/jobs) and a job's page (/jobs/:id).
void registerJobScreens(Router& router, Container& container);
