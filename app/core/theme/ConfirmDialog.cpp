/*
 * Builds a two-button confirmation dialog: a heading, a scrolling body that starts with the
 * selectable message, and a right-aligned row with the dismissing button before the confirming
 * one. Dismiss is wired to reject and confirm to accept, so the result code tells the caller which
 * was chosen.
 */
#include "core/theme/ConfirmDialog.h"

#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& objectName, const QString& title, const QString& body,
                             const QString& dismiss, const QString& confirm, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(440);
    // The selector is keyed to this dialog's own object name, so the white background applies to
    // the dialog itself and not to its children.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: #FFFFFF; }").arg(objectName));

    auto* heading = Widgets::heading(title, QStringLiteral("dialogTitle"), this);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("dialogScroll"));
    // The content widget is stretched to the viewport, so it is laid out at the visible width and
    // a long body scrolls vertically.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(8);
    auto* text = Widgets::label(body, QStringLiteral("body"), QStringLiteral("dialogBody"), content);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->addWidget(text);
    scroll->setWidget(content);

    m_dismiss = Widgets::button(QStringLiteral("dismissButton"), dismiss, Widgets::ButtonRole::Text, this);
    m_confirm = Widgets::button(QStringLiteral("confirmButton"), confirm, Widgets::ButtonRole::Compact, this);
    // Neither button is a default, so Return does not fall through to confirming.
    m_dismiss->setAutoDefault(false);
    m_confirm->setAutoDefault(false);
    connect(m_dismiss, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_dismiss);
    buttons->addWidget(m_confirm);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
    // The safe answer has the focus, so an Enter pressed by habit does not leave or agree.
    m_dismiss->setFocus();
}

void ConfirmDialog::addToBody(QWidget* widget) {
    // Left alignment keeps added controls at their natural width instead of stretching them across
    // the body.
    m_body->addWidget(widget, 0, Qt::AlignLeft);
}
