#include "features/jobs/PasteDialog.h"

#include "core/theme/DialogService.h"
#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {
constexpr int kDialogWidth = 600;
constexpr int kVisibleLines = 8;

QPushButton* dialogButton(const QString& objectName, const QString& text, Widgets::ButtonRole role,
                          QWidget* parent) {
    QPushButton* button = Widgets::button(objectName, text, role, parent);
    // Enter in the text is a new line, never a press of whichever button had the default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

PasteDialog::PasteDialog(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("pasteDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setFixedWidth(kDialogWidth);
    setStyleSheet(QStringLiteral("QDialog#pasteDialog { background: #FFFFFF; }"));

    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("pasteField"));
    m_field->setAccessibleName(title);
    m_field->setPlaceholderText(QStringLiteral("Paste the full text here"));
    m_field->setTabChangesFocus(true);
    const QMargins margins = m_field->contentsMargins();
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * kVisibleLines + margins.top() +
                            margins.bottom() + 2 * static_cast<int>(m_field->document()->documentMargin()) +
                            8);
    m_counter = Widgets::label(QString(), QStringLiteral("small"), QStringLiteral("pasteCounter"), this);
    m_counter->setAlignment(Qt::AlignRight);

    auto* cancel = dialogButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"),
                                Widgets::ButtonRole::Text, this);
    auto* save = dialogButton(QStringLiteral("saveButton"), QStringLiteral("Save"),
                              Widgets::ButtonRole::Compact, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    // Enter belongs to the text; Ctrl+Enter saves from the keyboard.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QDialog::accept);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(Widgets::heading(title, QStringLiteral("dialogTitle"), this));
    column->addWidget(m_field);
    column->addWidget(m_counter);
    column->addLayout(buttons);

    connect(m_field, &QPlainTextEdit::textChanged, this, &PasteDialog::textChanged);
    textChanged();
}

QString PasteDialog::text() const {
    return m_field->toPlainText();
}

void PasteDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_field->setFocus();
}

void PasteDialog::textChanged() {
    QString text = m_field->toPlainText();
    if (text.size() > kMaxLength) {
        // Cut at the limit rather than refusing a long paste outright.
        const QSignalBlocker block(m_field);
        text.truncate(kMaxLength);
        m_field->setPlainText(text);
        m_field->moveCursor(QTextCursor::End);
    }
    m_counter->setText(QString::number(text.size()) + QLatin1Char('/') + QString::number(kMaxLength));
    m_counter->setAccessibleName(QString::number(text.size()) + QStringLiteral(" of ") +
                                 QString::number(kMaxLength) + QStringLiteral(" characters"));
}

QCoro::Task<std::optional<QString>> askPastedText(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                                  QString title) {
    auto* dialog = new PasteDialog(title, parent ? parent->window() : nullptr);
    // The service deletes the dialog later; its text is read as soon as it closes.
    QPointer<PasteDialog> guard(dialog);
    const int result = co_await dialogs->run(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->text();
}
