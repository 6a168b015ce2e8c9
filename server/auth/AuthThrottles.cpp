/*
 * Holds the auth service's per-address throttles: one failure counter for sign-ins and one for
 * recovery codes, each built with 5 and 15 minutes, plus two email-send limits. The check calls
 * throw 429 once a limit is reached, and the failed and succeeded calls record or clear
 * afterwards, so callers check before the work and report after it.
 */
#include "auth/AuthThrottles.h"

#include "core/ApiError.h"

AuthThrottles::AuthThrottles(const Clock& clock)
    : _signInFailures(clock, 5, std::chrono::minutes(15)),
      _emailSendsPerMinute(clock, 1, std::chrono::seconds(60)),
      _emailSendsPerHour(clock, 5, std::chrono::hours(1)),
      _recoveryFailures(clock, 5, std::chrono::minutes(15)) {}

void AuthThrottles::takeEmailSend(const std::string& email) {
    // Both windows are checked before either records, so a refused send is not counted against the
    // address.
    if (_emailSendsPerMinute.exceeded(email) || _emailSendsPerHour.exceeded(email))
        throw ApiError::auth(429, "over_email_send_rate_limit", "Email rate limit exceeded");
    _emailSendsPerMinute.record(email);
    _emailSendsPerHour.record(email);
}

void AuthThrottles::checkSignIn(const std::string& email) {
    if (_signInFailures.exceeded(email))
        throw ApiError::auth(429, "over_request_rate_limit", "Too many sign-in attempts. Try again later.");
}

void AuthThrottles::signInFailed(const std::string& email) {
    _signInFailures.record(email);
}

void AuthThrottles::signInSucceeded(const std::string& email) {
    _signInFailures.clear(email);
}

void AuthThrottles::checkRecovery(const std::string& email) {
    if (_recoveryFailures.exceeded(email))
        throw ApiError::auth(429, "over_request_rate_limit", "Too many attempts. Try again later.");
}

void AuthThrottles::recoveryFailed(const std::string& email) {
    _recoveryFailures.record(email);
}

void AuthThrottles::recoverySucceeded(const std::string& email) {
    _recoveryFailures.clear(email);
}
