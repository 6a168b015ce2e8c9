#pragma once
#include "http/Caller.h"
#include "http/Service.h"

#include <httplib.h>

class SessionTokens;

// Turns a request's Bearer token into a Caller, refusing bad tokens in the shape of the service.
class CallerResolver {
  public:
    explicit CallerResolver(SessionTokens& tokens) : _tokens(tokens) {}
    Caller resolve(const httplib::Request& req, Service service) const;

  private:
    SessionTokens& _tokens;
};
