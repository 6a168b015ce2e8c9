/*
 * Builds the frame both voice sheets share: a modal dialog whose heading and row column sit inside
 * a vertically scrolling area, placed along the bottom of its host window each time it is shown.
 * Subclasses fill column() in their constructors, so the content is complete when the first show
 * measures it.
 */
#include "components/voice/VoiceSheet.h"

#include "core/theme/Widgets.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

VoiceSheet::VoiceSheet(const QString& objectName, const QString& title, QWidget* parent)
    : QDialog(parent), m_column(new QVBoxLayout) {
    setObjectName(objectName);
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setAttribute(Qt::WA_StyledBackground);
    // The stylesheet is scoped by object name so the white rounded background applies to this
    // dialog alone, not to its child widgets.
    setStyleSheet(QStringLiteral("QDialog#%1 { background: #FFFFFF; border-top-left-radius: 16px;"
                                 " border-top-right-radius: 16px; }"
                                 "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }")
                      .arg(objectName));
    auto* content = new QWidget;
    content->setObjectName(objectName + QStringLiteral("Content"));
    auto* inner = new QVBoxLayout(content);
    inner->setContentsMargins(24, 20, 24, 24);
    inner->setSpacing(10);
    inner->addWidget(Widgets::heading(title, objectName + QStringLiteral("Title"), content));
    inner->addLayout(m_column);
    m_column->setSpacing(10);
    // The stretch keeps the rows at the top when the sheet is taller than its content.
    inner->addStretch(1);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(objectName + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
}

void VoiceSheet::showEvent(QShowEvent* event) {
    // Spans the bottom of the window that opened it, as wide as a comfortable reading column, and
    // as tall as its content up to most of the window.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const int width = qMin(host->width(), 640);
        auto* scroll = findChild<QScrollArea*>();
        // The content is measured at the chosen width, falling back to the size hint when it gives
        // no height; e.g. in a 1000×800 host the width is 640, and content 900 high is cut to 720,
        // leaving the rest to scroll.
        const int wanted = scroll && scroll->widget() ? scroll->widget()->heightForWidth(width) : -1;
        const int natural = wanted > 0 ? wanted : sizeHint().height();
        const int height = qMin(natural, host->height() * 9 / 10);
        const QPoint topLeft =
            host->mapToGlobal(QPoint((host->width() - width) / 2, host->height() - height));
        setGeometry(QRect(topLeft, QSize(width, height)));
    }
    QDialog::showEvent(event);
}
