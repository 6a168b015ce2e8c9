#pragma once

#include <QString>

// The rules every account form applies before anything is sent.
namespace AccountRules {

// Something, an at sign, something, a full stop and something, none of it white space or a
// further at sign.
bool isValidEmail(const QString& text);

// The message for a new password that breaks the length rule; empty when it is long enough.
QString newPasswordProblem(const QString& password);

} // namespace AccountRules
