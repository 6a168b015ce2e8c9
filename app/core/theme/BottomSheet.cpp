/*
 * Builds a modal list of options. The constructor lays out a heading above an empty column of
 * rows. addOption appends one flat button per option, and clicking it calls choose, which stores
 * that row's value and accepts. showEvent sizes and places the sheet against its host window each
 * time it is shown, so rows are best added before it opens.
 */
#include "core/theme/BottomSheet.h"

#include "core/theme/AppTheme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BottomSheet::BottomSheet(const QString& heading, QWidget* parent) : QDialog(parent), m_rows(new QVBoxLayout) {
    setObjectName(QStringLiteral("bottomSheet"));
    setWindowTitle(heading);
    setAccessibleName(heading);
    setModal(true);
    // Without this attribute the dialog would not paint the white background and rounded top
    // corners set for #bottomSheet below.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral(
        "QDialog#bottomSheet { background: #FFFFFF; border-top-left-radius: 16px;"
        " border-top-right-radius: 16px; }"
        "QPushButton[sheetRow=\"true\"] { text-align: left; background: transparent;"
        " border: none; border-radius: 8px; min-height: 48px; color: #0E1A3A; font-weight: 500; }"
        "QPushButton[sheetRow=\"true\"]:hover, QPushButton[sheetRow=\"true\"]:focus"
        " { background: #EAF2FB; }"));
    auto* title = new QLabel(heading, this);
    title->setObjectName(QStringLiteral("bottomSheetHeading"));
    title->setProperty("role", QStringLiteral("title"));
    title->setWordWrap(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(8);
    column->addWidget(title);
    m_rows->setSpacing(2);
    column->addLayout(m_rows);
}

void BottomSheet::addOption(const QString& label, const QString& value, const QString& objectName) {
    auto* row = new QPushButton(label, this);
    row->setObjectName(objectName);
    row->setAccessibleName(label);
    row->setProperty("sheetRow", true);
    // Stops any row from becoming the dialog's default button, so Return does not pick whichever
    // row has focus.
    row->setAutoDefault(false);
    // The value is captured by copy, and two rows with the same value cannot be told apart by the
    // caller.
    connect(row, &QPushButton::clicked, this, [this, value] { choose(value); });
    m_rows->addWidget(row);
}

void BottomSheet::choose(const QString& value) {
    m_choice = value;
    accept();
}

void BottomSheet::showEvent(QShowEvent* event) {
    // Spans the bottom of the window that opened it, as wide as a comfortable reading column.
    if (QWidget* host = parentWidget() ? parentWidget()->window() : nullptr) {
        const int width = qMin(host->width(), 640);
        // Sizes the sheet to its content first so sizeHint is current. For example, a 1000×800
        // host and a 300 px hint give a sheet 640 wide at x 180 and 300 high at y 500, in host
        // coordinates.
        adjustSize();
        const int height = qMin(sizeHint().height(), host->height() * 9 / 10);
        const QPoint topLeft =
            host->mapToGlobal(QPoint((host->width() - width) / 2, host->height() - height));
        setGeometry(QRect(topLeft, QSize(width, height)));
    }
    QDialog::showEvent(event);
}
