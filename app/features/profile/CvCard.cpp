#include "features/profile/CvCard.h"

#include "core/theme/Widgets.h"
#include "features/profile/ProfileText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CvCard::CvCard(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("cvCard"));
    setProperty("role", QStringLiteral("card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("cvIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileIcon).pixmap(28, 28));
    // Decoration only: the title says what the card is about.
    icon->setAccessibleName(QString());
    head->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = Widgets::heading(QString(), QStringLiteral("cvTitle"), this);
    m_line = Widgets::label(QString(), QStringLiteral("small"), QStringLiteral("cvLine"), this);
    texts->addWidget(m_title);
    texts->addWidget(m_line);
    head->addLayout(texts, 1);
    column->addLayout(head);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_upload = Widgets::button(QStringLiteral("uploadButton"), QString(), Widgets::ButtonRole::Filled, this);
    m_upload->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_view = Widgets::button(QStringLiteral("viewButton"), QStringLiteral("View"),
                             Widgets::ButtonRole::Outlined, this);
    m_readAgain = Widgets::button(QStringLiteral("readAgainButton"), QStringLiteral("Read again"),
                                  Widgets::ButtonRole::Outlined, this);
    m_delete = Widgets::button(QStringLiteral("deleteButton"), QStringLiteral("Delete"),
                               Widgets::ButtonRole::Text, this);
    for (QPushButton* b : {m_upload, m_view, m_readAgain, m_delete})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(m_upload, &QPushButton::clicked, this, &CvCard::uploadRequested);
    connect(m_view, &QPushButton::clicked, this, &CvCard::viewRequested);
    connect(m_readAgain, &QPushButton::clicked, this, &CvCard::readAgainRequested);
    connect(m_delete, &QPushButton::clicked, this, &CvCard::deleteRequested);
    setState(std::nullopt, false);
}

void CvCard::setState(const std::optional<CvDocument>& document, bool busy) {
    Widgets::setLabelText(m_title, document ? document->fileName : QStringLiteral("No CV uploaded"));
    Widgets::setLabelText(m_line, document ? ProfileText::uploadedLine(*document)
                                           : QStringLiteral("PDF, DOC or DOCX, up to 10 MB."));
    Widgets::setButtonText(m_upload, document ? QStringLiteral("Replace") : QStringLiteral("Upload CV"));
    m_view->setVisible(document.has_value());
    m_readAgain->setVisible(document && !document->extracted());
    m_delete->setVisible(document.has_value());
    for (QPushButton* b : {m_upload, m_view, m_readAgain, m_delete})
        b->setEnabled(!busy);
}
