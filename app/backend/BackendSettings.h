#pragma once

#include <QString>
#include <QUrl>

struct BackendSettings {
    QUrl baseUrl;        // e.g. http://127.0.0.1:54321
    QString anonKey;     // public identifier of the project
    QString confirmLink; // where the sign-up confirmation link returns to, e.g. panelwise://login-callback
    QString clientInfo = QStringLiteral("panelwise-desktop/1.0.0");
};
