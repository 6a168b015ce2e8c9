#include "features/usps/UspCard.h"

#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

QString UspCard::originLine(const Usp& usp) {
    return UspDomains::label(usp.domain) +
           (usp.fromCv() ? QStringLiteral(" \u00B7 from your CV") : QStringLiteral(" \u00B7 your own words"));
}

UspCard::UspCard(const Usp& usp, QWidget* handle, QWidget* trailing, const QList<UspAction>& menu,
                 QWidget* parent)
    : QFrame(parent), m_id(usp.id), m_handle(handle) {
    setObjectName(QStringLiteral("usp_") + usp.id);
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 12, 14);
    row->setSpacing(12);
    if (handle) {
        handle->setParent(this);
        row->addWidget(handle, 0, Qt::AlignTop);
    }

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* statement = Widgets::label(usp.statement, QStringLiteral("body-large"),
                                     QStringLiteral("uspStatement_") + usp.id, this);
    statement->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(statement);
    text->addWidget(Widgets::label(originLine(usp), QStringLiteral("small"),
                                   QStringLiteral("uspOrigin_") + usp.id, this));
    // Evidence that only repeats the statement adds nothing.
    if (usp.fromCv() && usp.evidence && *usp.evidence != usp.statement) {
        auto* evidence = Widgets::label(QStringLiteral("Evidence: ") + *usp.evidence, QStringLiteral("small"),
                                        QStringLiteral("uspEvidence_") + usp.id, this);
        evidence->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->addWidget(evidence);
    }
    row->addLayout(text, 1);

    if (trailing) {
        trailing->setParent(this);
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    if (!menu.isEmpty()) {
        m_menu = new QToolButton(this);
        m_menu->setObjectName(QStringLiteral("uspMenu_") + usp.id);
        m_menu->setText(QStringLiteral("\u22EE"));
        m_menu->setAccessibleName(QStringLiteral("Options: ") + usp.statement);
        m_menu->setToolTip(QStringLiteral("More options"));
        m_menu->setPopupMode(QToolButton::InstantPopup);
        m_menu->setFocusPolicy(Qt::StrongFocus);
        auto* entries = new QMenu(m_menu);
        entries->setObjectName(QStringLiteral("uspMenu"));
        for (const UspAction& action : menu) {
            QAction* entry = entries->addAction(action.label);
            entry->setObjectName(action.objectName);
            connect(entry, &QAction::triggered, this, [run = action.run] { run(); });
        }
        m_menu->setMenu(entries);
        row->addWidget(m_menu, 0, Qt::AlignTop);
    }
}
