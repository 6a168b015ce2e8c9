/*
 * Returns compiled-in build values decoded as UTF-8 and sets British English as the default
 * locale.
 */
#include "core/config/AppSettings.h"

#include "BuildSettings.h"

#include <QLocale>

namespace AppSettings {

QString backendUrl() {
    return QString::fromUtf8(PANELWISE_BACKEND_URL);
}
QString anonKey() {
    return QString::fromUtf8(PANELWISE_ANON_KEY);
}
QString confirmLink() {
    return QString::fromUtf8(PANELWISE_CONFIRM_LINK);
}

QString supportEmail() {
    return QString::fromUtf8(PANELWISE_SUPPORT_EMAIL);
}

} // namespace AppSettings

void initLocale() {
    // Only QLocale objects created without arguments after this call use the new default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}
