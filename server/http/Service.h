#pragma once

// The four services under one base URL; each answers faults in its own shape.
enum class Service { Auth, Rest, Storage, Functions, Dev };
