#pragma once

#include "domain/legal/PrivacyNotice.h"

#include <QWidget>

class QTextBrowser;
class Router;

// The privacy notice: fixed, read-only, every word selectable and copyable. Reachable signed out.
class PrivacyNoticePage final : public QWidget {
    Q_OBJECT
  public:
    PrivacyNoticePage(Router& router, const PrivacyNotice& notice, QWidget* parent = nullptr);

    static constexpr int kMaxWidth = 760;

    // The notice as the page shows it, rich text for the text view.
    static QString toHtml(const PrivacyNotice& notice);

  private:
    QTextBrowser* m_text;
};
