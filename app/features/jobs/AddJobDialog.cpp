/*
 * Provides the modal "Add a job" form and askNewJob, which runs it through the dialog service and
 * turns the result into a NewJob. The constructor builds a scrolling column of two text fields and
 * two drop-downs that start with nothing chosen, plus Cancel and Add buttons. Add accepts only
 * when the title holds non-blank text. After acceptance, job() reads the fields and maps each
 * drop-down left unchosen to no code.
 */
#include "features/jobs/AddJobDialog.h"

#include "core/theme/DialogService.h"
#include "core/theme/Widgets.h"
#include "domain/questions/Vocabulary.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr int kDialogWidth = 420;

// Makes a small label whose buddy is the given field, which ties the label to that field.
QLabel* fieldLabel(const QString& text, const QString& objectName, QWidget* buddy, QWidget* parent) {
    QLabel* label = Widgets::label(text, QStringLiteral("small"), objectName, parent);
    label->setBuddy(buddy);
    return label;
}

// A drop-down that starts with nothing chosen, showing its name until something is.
QComboBox* choice(const QString& objectName, const QString& name,
                  const QList<std::pair<QString, QString>>& items, QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(name);
    box->setPlaceholderText(name);
    // Each pair is (code, label): the label is the text shown and the code is stored as the item's
    // data, which is what chosen returns.
    for (const auto& [code, label] : items)
        box->addItem(label, code);
    // Index -1 leaves nothing selected, so the placeholder name shows until the user picks an
    // item.
    box->setCurrentIndex(-1);
    return box;
}

// Gives no value while the box is still at index -1; otherwise it gives the stored code, not the
// visible label.
std::optional<QString> chosen(const QComboBox* box) {
    if (box->currentIndex() < 0)
        return std::nullopt;
    return box->currentData().toString();
}
} // namespace

AddJobDialog::AddJobDialog(const QList<Specialty>& specialties, QWidget* parent) : QDialog(parent) {
    const QString title = QStringLiteral("Add a job");
    setObjectName(QStringLiteral("addJobDialog"));
    setWindowTitle(title);
    setAccessibleName(title);
    setModal(true);
    setFixedWidth(kDialogWidth);
    setStyleSheet(QStringLiteral("QDialog#addJobDialog { background: #FFFFFF; }"));

    // The fields scroll when the window is too short for them; the buttons stay in reach.
    auto* fields = new QWidget;
    fields->setObjectName(QStringLiteral("addJobFields"));
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    m_title = new QLineEdit(fields);
    m_title->setObjectName(QStringLiteral("jobTitleField"));
    m_title->setAccessibleName(QStringLiteral("Job title"));
    m_employer = new QLineEdit(fields);
    m_employer->setObjectName(QStringLiteral("employerField"));
    m_employer->setAccessibleName(QStringLiteral("Trust or Health Board (optional)"));
    m_pathway = choice(QStringLiteral("pathwayField"), QStringLiteral("Pathway"), Vocabulary::pathwayLabels(),
                       fields);
    // The specialty items pair each specialty's code with its display name, in the order given.
    QList<std::pair<QString, QString>> names;
    for (const Specialty& specialty : specialties)
        names.append({specialty.code, specialty.name});
    m_specialty = choice(QStringLiteral("specialtyField"), QStringLiteral("Specialty"), names, fields);
    column->addWidget(
        fieldLabel(QStringLiteral("Job title"), QStringLiteral("jobTitleLabel"), m_title, fields));
    column->addWidget(m_title);
    column->addSpacing(6);
    column->addWidget(fieldLabel(QStringLiteral("Trust or Health Board (optional)"),
                                 QStringLiteral("employerLabel"), m_employer, fields));
    column->addWidget(m_employer);
    column->addSpacing(6);
    column->addWidget(
        fieldLabel(QStringLiteral("Pathway"), QStringLiteral("pathwayLabel"), m_pathway, fields));
    column->addWidget(m_pathway);
    column->addSpacing(6);
    column->addWidget(
        fieldLabel(QStringLiteral("Specialty"), QStringLiteral("specialtyLabel"), m_specialty, fields));
    column->addWidget(m_specialty);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("addJobScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(fields);
    // Tall enough for every field at once; only a short window makes it scroll.
    scroll->setMinimumHeight(std::min(fields->sizeHint().height(), 420));

    auto* cancel = Widgets::button(QStringLiteral("cancelButton"), QStringLiteral("Cancel"),
                                   Widgets::ButtonRole::Text, this);
    auto* add = Widgets::button(QStringLiteral("addButton"), QStringLiteral("Add"),
                                Widgets::ButtonRole::Compact, this);
    // As the default button, Add also handles Enter, so Enter goes through the same blank-title
    // check.
    add->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A blank title closes the dialog as "Cancel" would: there is nothing to add.
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_title->text().trimmed().isEmpty())
            reject();
        else
            accept();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(add);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 20);
    outer->setSpacing(12);
    outer->addWidget(Widgets::heading(title, QStringLiteral("dialogTitle"), this));
    outer->addWidget(scroll, 1);
    outer->addLayout(buttons);
}

NewJob AddJobDialog::job() const {
    // The texts are returned as typed, without trimming; each drop-down gives a code or none.
    return NewJob{m_title->text(), m_employer->text(), chosen(m_pathway), chosen(m_specialty)};
}

void AddJobDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus moves to the title after the base class has shown the dialog, so typing starts there
    // every time it opens.
    m_title->setFocus();
}

QCoro::Task<std::optional<NewJob>> askNewJob(std::shared_ptr<DialogService> dialogs, QWidget* parent,
                                             QList<Specialty> specialties) {
    // The dialog is parented to parent's top-level window, or has no parent when parent is null.
    auto* dialog = new AddJobDialog(specialties, parent ? parent->window() : nullptr);
    // The service deletes the dialog later; the fields are read as soon as it closes.
    QPointer<AddJobDialog> guard(dialog);
    const int result = co_await dialogs->run(dialog);
    // Any result other than Accepted, including Add with a blank title, gives no job. The guard
    // also covers a dialog deleted before this coroutine resumes.
    if (result != QDialog::Accepted || !guard)
        co_return std::nullopt;
    co_return guard->job();
}
