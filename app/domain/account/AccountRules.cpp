/*
 * Checks account form input on the device: the shape of an email address, and a minimum password
 * length taken from the shared account limits.
 */
#include "domain/account/AccountRules.h"

#include "common/AccountLimits.h"

#include <QRegularExpression>

namespace AccountRules {

bool isValidEmail(const QString& text) {
    // Built once and reused; the text is trimmed first, so leading or trailing spaces do not fail
    // an otherwise valid address.
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    return pattern.match(text.trimmed()).hasMatch();
}

QString newPasswordProblem(const QString& password) {
    return password.size() < panelwise::kMinimumPasswordLength
               ? QStringLiteral("At least %1 characters").arg(panelwise::kMinimumPasswordLength)
               : QString();
}

} // namespace AccountRules
