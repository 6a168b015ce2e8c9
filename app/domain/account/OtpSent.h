#pragma once

#include <QString>
#include <chrono>

// Where an emailed code went (as the server words it) and how long until another may be asked for.
struct OtpSent {
    QString to;
    std::chrono::seconds resendAfter{0};
};
