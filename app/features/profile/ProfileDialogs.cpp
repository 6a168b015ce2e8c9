#include "features/profile/ProfileDialogs.h"

#include "core/theme/ConfirmDialog.h"
#include "core/theme/DialogService.h"
#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {
QPushButton* dialogButton(const QString& objectName, const QString& text, Widgets::ButtonRole role,
                          QWidget* parent) {
    QPushButton* button = Widgets::button(objectName, text, role, parent);
    // Enter in the field is a new line, never a press of whichever button had the default.
    button->setAutoDefault(false);
    return button;
}
} // namespace

ItemTextDialog::ItemTextDialog(const QString& title, const QString& initial, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("itemTextDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(480);
    setStyleSheet(QStringLiteral("QDialog#itemTextDialog { background: #FFFFFF; }"));

    auto* heading = Widgets::heading(title, QStringLiteral("dialogTitle"), this);
    m_field = new QPlainTextEdit(this);
    m_field->setObjectName(QStringLiteral("itemTextField"));
    m_field->setAccessibleName(title);
    m_field->setTabChangesFocus(true);
    m_field->setPlainText(initial.left(kMaxLength));
    m_counter = Widgets::label(QString(), QStringLiteral("small"), QStringLiteral("itemTextCounter"), this);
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
    column->addWidget(heading);
    column->addWidget(m_field);
    column->addWidget(m_counter);
    column->addLayout(buttons);

    connect(m_field, &QPlainTextEdit::textChanged, this, &ItemTextDialog::textChanged);
    textChanged();
}

QString ItemTextDialog::text() const {
    return m_field->toPlainText().trimmed();
}

void ItemTextDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_field->setFocus();
    m_field->moveCursor(QTextCursor::End);
}

void ItemTextDialog::textChanged() {
    QString text = m_field->toPlainText();
    if (text.size() > kMaxLength) {
        // Cut at the limit rather than refusing a paste outright.
        const QSignalBlocker block(m_field);
        text.truncate(kMaxLength);
        m_field->setPlainText(text);
        m_field->moveCursor(QTextCursor::End);
    }
    const QString count = QString::number(text.size()) + QLatin1Char('/') + QString::number(kMaxLength);
    m_counter->setText(count);
    m_counter->setAccessibleName(QString::number(text.size()) + QStringLiteral(" of ") +
                                 QString::number(kMaxLength) + QStringLiteral(" characters"));
    // Two lines at least, five at most; a longer text scrolls inside the field.
    int lines = 0;
    for (QTextBlock block = m_field->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    const int shown = std::clamp(lines, 2, 5);
    const QMargins margins = m_field->contentsMargins();
    m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * shown + margins.top() + margins.bottom() +
                            2 * static_cast<int>(m_field->document()->documentMargin()) + 8);
}

QCoro::Task<std::optional<QString>> askItemText(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                                QString title, QString initial) {
    auto* dialog = new ItemTextDialog(title, initial, parent ? parent->window() : nullptr);
    // The service deletes the dialog later; its text is read as soon as it closes.
    QPointer<ItemTextDialog> guard(dialog);
    const int result = co_await dialogs->run(dialog);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->text();
}

DeleteCvDialog::DeleteCvDialog(QWidget* parent) : QDialog(parent) {
    const QString title = QStringLiteral("Delete your CV?");
    setObjectName(QStringLiteral("deleteCvDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(480);
    setStyleSheet(QStringLiteral("QDialog#deleteCvDialog { background: #FFFFFF; }"));

    auto* heading = Widgets::heading(title, QStringLiteral("dialogTitle"), this);
    auto* body =
        Widgets::label(QStringLiteral("The file is deleted permanently. You can keep the profile you have "
                                      "confirmed, or delete that too."),
                       QStringLiteral("body"), QStringLiteral("dialogBody"), this);
    auto* cancel = dialogButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"),
                                Widgets::ButtonRole::Text, this);
    auto* both = dialogButton(QStringLiteral("deleteBothButton"), QStringLiteral("Delete CV and profile"),
                              Widgets::ButtonRole::Text, this);
    auto* cvOnly = dialogButton(QStringLiteral("deleteCvOnlyButton"), QStringLiteral("Delete CV only"),
                                Widgets::ButtonRole::Compact, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(both, &QPushButton::clicked, this, [this] { done(kCvAndProfile); });
    connect(cvOnly, &QPushButton::clicked, this, [this] { done(kCvOnly); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(both);
    buttons->addWidget(cvOnly);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    column->addWidget(heading);
    column->addWidget(body);
    column->addLayout(buttons);
    // Nothing is deleted by an Enter pressed by habit.
    cancel->setFocus();
}

QCoro::Task<bool> askToConfirm(std::shared_ptr<DialogService> dialogs, QWidget* parent, QString objectName,
                               QString title, QString text, QString action) {
    auto* dialog = new ConfirmDialog(objectName, title, text, QStringLiteral("Cancel"), action,
                                     parent ? parent->window() : nullptr);
    co_return co_await dialogs->run(dialog) == QDialog::Accepted;
}
