#include "features/usps/UspEditor.h"

#include "core/theme/DialogService.h"
#include "core/theme/Widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

namespace {
QPushButton* dialogButton(const QString& objectName, const QString& text, Widgets::ButtonRole role,
                          QWidget* parent) {
    QPushButton* button = Widgets::button(objectName, text, role, parent);
    // Enter in the statement is a new line, never a press of whichever button had the default.
    button->setAutoDefault(false);
    return button;
}

QLabel* fieldLabel(const QString& text, const QString& objectName, QWidget* buddy, QWidget* parent) {
    QLabel* label = Widgets::label(text, QStringLiteral("small"), objectName, parent);
    label->setBuddy(buddy);
    return label;
}
} // namespace

UspEditor::UspEditor(const QString& statement, UspDomain domain, bool fromCv, QWidget* parent)
    : QDialog(parent) {
    const QString title = statement.isEmpty() ? QStringLiteral("Add a USP") : QStringLiteral("Edit USP");
    setObjectName(QStringLiteral("uspEditor"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setMinimumWidth(480);
    setStyleSheet(QStringLiteral("QDialog#uspEditor { background: #FFFFFF; }"));

    auto* heading = Widgets::heading(title, QStringLiteral("dialogTitle"), this);

    m_area = new QComboBox(this);
    m_area->setObjectName(QStringLiteral("areaField"));
    m_area->setAccessibleName(QStringLiteral("Area"));
    for (UspDomain each : UspDomains::all())
        m_area->addItem(UspDomains::label(each), static_cast<int>(each));
    m_area->setCurrentIndex(std::max(0, m_area->findData(static_cast<int>(domain))));

    m_statement = new QPlainTextEdit(this);
    m_statement->setObjectName(QStringLiteral("statementField"));
    m_statement->setAccessibleName(QStringLiteral("Statement"));
    m_statement->setTabChangesFocus(true);
    m_statement->setPlainText(statement.left(Usp::maxStatement));
    m_counter = Widgets::label(QString(), QStringLiteral("small"), QStringLiteral("statementCounter"), this);
    m_counter->setAlignment(Qt::AlignRight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(8);
    column->addWidget(heading);
    column->addSpacing(4);
    column->addWidget(fieldLabel(QStringLiteral("Area"), QStringLiteral("areaLabel"), m_area, this));
    column->addWidget(m_area);
    column->addSpacing(4);
    column->addWidget(
        fieldLabel(QStringLiteral("Statement"), QStringLiteral("statementLabel"), m_statement, this));
    column->addWidget(m_statement);
    column->addWidget(m_counter);
    if (fromCv)
        column->addWidget(Widgets::label(
            QStringLiteral(
                "Changing the wording makes this your own statement rather than a quote from your CV."),
            QStringLiteral("small"), QStringLiteral("fromCvNote"), this));
    if (statement.isEmpty())
        column->addWidget(Widgets::label(
            QStringLiteral("Only add something true that you can give an example of at interview."),
            QStringLiteral("small"), QStringLiteral("addNote"), this));

    auto* cancel = dialogButton(QStringLiteral("cancelButton"), QStringLiteral("Cancel"),
                                Widgets::ButtonRole::Text, this);
    auto* save = dialogButton(QStringLiteral("saveButton"), QStringLiteral("Save"),
                              Widgets::ButtonRole::Compact, this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &UspEditor::save);
    // Enter belongs to the statement; Ctrl+Enter saves from the keyboard.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &UspEditor::save);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addSpacing(8);
    column->addLayout(buttons);

    connect(m_statement, &QPlainTextEdit::textChanged, this, &UspEditor::textChanged);
    textChanged();
}

UspDraft UspEditor::draft() const {
    return UspDraft{m_statement->toPlainText().trimmed(),
                    static_cast<UspDomain>(m_area->currentData().toInt())};
}

void UspEditor::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    m_statement->setFocus();
    m_statement->moveCursor(QTextCursor::End);
}

void UspEditor::save() {
    // Too short to say anything: the dialog stays open for more.
    if (draft().statement.size() >= Usp::minStatement)
        accept();
}

void UspEditor::textChanged() {
    QString text = m_statement->toPlainText();
    if (text.size() > Usp::maxStatement) {
        // Cut at the limit rather than refusing a paste outright.
        const QSignalBlocker block(m_statement);
        text.truncate(Usp::maxStatement);
        m_statement->setPlainText(text);
        m_statement->moveCursor(QTextCursor::End);
    }
    m_counter->setText(QString::number(text.size()) + QLatin1Char('/') + QString::number(Usp::maxStatement));
    m_counter->setAccessibleName(QString::number(text.size()) + QStringLiteral(" of ") +
                                 QString::number(Usp::maxStatement) + QStringLiteral(" characters"));
    // Two lines at least, four at most; a longer statement scrolls inside the field.
    int lines = 0;
    for (QTextBlock block = m_statement->document()->begin(); block.isValid(); block = block.next())
        lines += block.layout() && block.layout()->lineCount() > 0 ? block.layout()->lineCount() : 1;
    const int shown = std::clamp(lines, 2, 4);
    const QMargins margins = m_statement->contentsMargins();
    m_statement->setFixedHeight(m_statement->fontMetrics().lineSpacing() * shown + margins.top() +
                                margins.bottom() +
                                2 * static_cast<int>(m_statement->document()->documentMargin()) + 8);
}

QCoro::Task<std::optional<UspDraft>> askUsp(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                            QString statement, UspDomain domain, bool fromCv) {
    auto* editor = new UspEditor(statement, domain, fromCv, parent ? parent->window() : nullptr);
    // The service deletes the dialog later; its draft is read as soon as it closes.
    QPointer<UspEditor> guard(editor);
    const int result = co_await dialogs->run(editor);
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->draft();
}
