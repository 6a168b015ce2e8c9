#pragma once
#include "core/Throttle.h"

#include <string>

class Clock;

// The auth service's limits per address: failed password sign-ins, auth emails (confirmation and
// recovery) and failed recovery codes. They live in memory and reset when the server restarts.
// A limit that is reached throws the protocol's 429.
class AuthThrottles {
  public:
    explicit AuthThrottles(const Clock& clock);

    // Counts one auth email to the address, or refuses it (`over_email_send_rate_limit`).
    void takeEmailSend(const std::string& email);

    // Refuses a sign-in while the address has too many recent failures (`over_request_rate_limit`).
    void checkSignIn(const std::string& email);
    void signInFailed(const std::string& email);
    void signInSucceeded(const std::string& email);

    // The same for recovery codes.
    void checkRecovery(const std::string& email);
    void recoveryFailed(const std::string& email);
    void recoverySucceeded(const std::string& email);

  private:
    Throttle _signInFailures;
    Throttle _emailSendsPerMinute;
    Throttle _emailSendsPerHour;
    Throttle _recoveryFailures;
};
