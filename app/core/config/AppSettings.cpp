#include "core/config/AppSettings.h"

#include "BuildSettings.h"

#include <QLocale>

namespace AppSettings {

BackendSettings backend() {
    BackendSettings settings;
    settings.baseUrl = QUrl(QString::fromUtf8(PANELWISE_BACKEND_URL));
    settings.anonKey = QString::fromUtf8(PANELWISE_ANON_KEY);
    settings.confirmLink = QString::fromUtf8(PANELWISE_CONFIRM_LINK);
    return settings;
}

QString supportEmail() { return QString::fromUtf8(PANELWISE_SUPPORT_EMAIL); }

} // namespace AppSettings

void initLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
