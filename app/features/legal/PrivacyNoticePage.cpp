#include "features/legal/PrivacyNoticePage.h"

#include "core/ui/FormPage.h"
#include "core/ui/Router.h"

#include <QHBoxLayout>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {
QString esc(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

QString PrivacyNoticePage::toHtml(const PrivacyNotice& notice) {
    QString html = QStringLiteral("<html><body style=\"color:#0E1A3A; font-size:15px;\">");
    html += QStringLiteral("<h1 style=\"color:#041A4E; font-size:26px; margin-top:0;\">%1</h1>")
                .arg(esc(notice.title));
    html += QStringLiteral("<p style=\"color:#4A5672; font-size:12px;\">%1</p>").arg(esc(notice.dateLine));
    for (const QString& paragraph : notice.introduction)
        html += QStringLiteral("<p>%1</p>").arg(esc(paragraph));
    for (const PrivacySection& section : notice.sections) {
        html +=
            QStringLiteral(
                "<h2 style=\"color:#041A4E; font-size:18px; margin-top:14px; margin-bottom:8px;\">%1</h2>")
                .arg(esc(section.heading));
        for (const QString& bullet : section.bullets)
            html += QStringLiteral("<p style=\"margin-left:4px;\">\u2022&nbsp;&nbsp;%1</p>").arg(esc(bullet));
        for (const QString& paragraph : section.paragraphs)
            html += QStringLiteral("<p>%1</p>").arg(esc(paragraph));
    }
    html += QStringLiteral("</body></html>");
    return html;
}

PrivacyNoticePage::PrivacyNoticePage(Router& router, const PrivacyNotice& notice, QWidget* parent)
    : QWidget(parent), m_text(new QTextBrowser) {
    setObjectName(QStringLiteral("privacyNoticePage"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    // Back when a page lies beneath; otherwise Home, which the gate turns into the welcome page
    // for a signed-out reader (the only reader who can open this page with nothing beneath).
    QWidget* bar = FormPage::appBar(QStringLiteral("Privacy notice"), &router, this);

    // One text view holds the whole notice, so a reader can select across sections and copy it all.
    m_text->setObjectName(QStringLiteral("privacyText"));
    m_text->setAccessibleName(notice.title);
    m_text->setOpenLinks(false);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setStyleSheet(
        QStringLiteral("QTextBrowser#privacyText { background: #FFFFFF; border: none; padding: 0; }"));
    m_text->setHtml(toHtml(notice));
    m_text->setMaximumWidth(kMaxWidth);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 16, 24, 0);
    body->addStretch(1);
    body->addWidget(m_text, 100);
    body->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bar);
    column->addLayout(body, 1);
}
