#include "features/questions/CategoryScreen.h"

#include "core/router/Routes.h"
#include "core/theme/Card.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "domain/questions/Vocabulary.h"
#include "features/questions/BankLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const QString kDot = QStringLiteral(" \u00B7 ");

QVBoxLayout* section(QWidget*& holder, const QString& name) {
    holder = new QWidget;
    holder->setObjectName(name);
    auto* rows = new QVBoxLayout(holder);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(12);
    return rows;
}

// One of the candidate's questions: a header that opens and closes its answer plan.
QWidget* personalCard(const PersonalQuestion& question, QWidget* parent) {
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("personalQuestion_") + question.id);
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    QString subtitle =
        question.fromUsp ? QStringLiteral("From your USPs") : QStringLiteral("From your confirmed CV");
    if (question.answerPlan)
        subtitle += QStringLiteral(" \u00B7 tap for an answer plan");
    auto* header = new QPushButton(question.questionText, card);
    header->setObjectName(QStringLiteral("personalQuestionHeader"));
    header->setCheckable(true);
    header->setAccessibleName(question.questionText);
    header->setAccessibleDescription(subtitle);
    header->setIcon(question.fromUsp ? header->style()->standardIcon(QStyle::SP_DialogApplyButton)
                                     : header->style()->standardIcon(QStyle::SP_FileIcon));
    header->setStyleSheet(
        QStringLiteral("QPushButton { text-align: left; border: none; background: transparent; "
                       "font-size: 16px; font-weight: 600; color: #041A4E; }"));
    auto* note =
        Widgets::label(subtitle, QStringLiteral("small"), QStringLiteral("personalQuestionSubtitle"), card);
    auto* plan = Widgets::label(question.answerPlan.value_or(
                                    QStringLiteral("Rebuild your personal questions to get an answer plan.")),
                                QStringLiteral("body"), QStringLiteral("personalAnswerPlan"), card);
    plan->setTextInteractionFlags(Qt::TextSelectableByMouse);
    plan->hide();
    QObject::connect(header, &QPushButton::toggled, plan, &QWidget::setVisible);
    column->addWidget(header);
    column->addWidget(note);
    column->addWidget(plan);
    return card;
}
} // namespace

CategoryScreen::CategoryScreen(Router& router, Container& container, QString pathway, int category,
                               std::optional<QString> specialty, QWidget* parent)
    : QWidget(parent), m_router(router),
      m_container(container), m_key{category, std::nullopt, std::move(pathway), std::move(specialty),
                                    std::nullopt} {
    setObjectName(QStringLiteral("categoryScreen"));

    auto* pathwayLine = Widgets::label(Vocabulary::pathwayLabel(m_key.pathway), QStringLiteral("body"),
                                       QStringLiteral("categoryPathway"));
    m_emphasis = Widgets::label(QString(), QStringLiteral("body"), QStringLiteral("categoryEmphasis"));
    m_emphasis->hide();
    m_personalRows = section(m_personalSection, QStringLiteral("personalSection"));
    auto* bankHeading = Widgets::heading(QStringLiteral("Question bank"), QStringLiteral("bankHeading"));
    auto* filters = new QWidget;
    auto* filterColumn = new QVBoxLayout(filters);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(8);
    m_topicRow = new QVBoxLayout;
    m_formatRow = new QVBoxLayout;
    filterColumn->addLayout(m_topicRow);
    filterColumn->addLayout(m_formatRow);
    m_questionRows = section(m_questionSection, QStringLiteral("questionSection"));

    m_title = FormPage::build(
        this, {pathwayLine, m_emphasis, m_personalSection, bankHeading, filters, m_questionSection},
        QStringLiteral("Category %1").arg(m_key.category), &router, BankLayout::kMaxWidth);

    m_catalogue = m_container.watch(catalogueProvider, CatalogueKey{m_key.pathway, m_key.specialty});
    connect(m_catalogue.notifier(), &AsyncEntryBase::changed, this, &CategoryScreen::showCategory);
    m_personal = m_container.watch(personalProvider, m_key.category);
    connect(m_personal.notifier(), &AsyncEntryBase::changed, this, &CategoryScreen::showPersonal);
    watchQuestions();
    showCategory();
    showPersonal();
}

std::optional<CategorySummary> CategoryScreen::category() const {
    if (m_catalogue.isLoading() || m_catalogue.error())
        return std::nullopt;
    for (const CategorySummary& c : m_catalogue.data().value_or(QList<CategorySummary>()))
        if (c.number == m_key.category)
            return c;
    return std::nullopt;
}

void CategoryScreen::showCategory() {
    const std::optional<CategorySummary> found = category();
    const QString title = found ? found->name : QStringLiteral("Category %1").arg(m_key.category);
    Widgets::setLabelText(m_title, title);
    setWindowTitle(title);
    if (found)
        Widgets::setLabelText(m_emphasis, Vocabulary::emphasisLabel(found->emphasis) +
                                              QStringLiteral(" for this pathway. ") + found->expectation);
    m_emphasis->setVisible(found.has_value());
    showFilters();
    showQuestions();
}

void CategoryScreen::showPersonal() {
    Widgets::clearLayout(m_personalRows);
    const QList<PersonalQuestion> questions = m_personal.isLoading() || m_personal.error()
                                                  ? QList<PersonalQuestion>()
                                                  : m_personal.data().value_or(QList<PersonalQuestion>());
    m_personalSection->setVisible(!questions.isEmpty());
    if (questions.isEmpty())
        return;
    m_personalRows->addWidget(Widgets::heading(QStringLiteral("Your questions"),
                                               QStringLiteral("yourQuestionsHeading"), m_personalSection));
    for (const PersonalQuestion& question : questions)
        m_personalRows->addWidget(personalCard(question, m_personalSection));
}

void CategoryScreen::showFilters() {
    Widgets::clearLayout(m_topicRow);
    Widgets::clearLayout(m_formatRow);
    auto chipRow = [](QVBoxLayout* holder) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        holder->addLayout(row);
        return row;
    };
    const std::optional<CategorySummary> found = category();
    if (found && !found->subcategories.isEmpty()) {
        QHBoxLayout* row = chipRow(m_topicRow);
        auto* all = Widgets::chip(QStringLiteral("topicChip_all"), QStringLiteral("All topics"));
        all->setChecked(!m_key.subcategory);
        connect(all, &QPushButton::clicked, this, [this] { chooseTopic(std::nullopt); });
        row->addWidget(all);
        for (const SubcategorySummary& topic : found->subcategories) {
            auto* chip = Widgets::chip(QStringLiteral("topicChip_") + topic.code,
                                       topic.name + QStringLiteral(" (") + QString::number(topic.published) +
                                           QLatin1Char(')'));
            chip->setChecked(m_key.subcategory == topic.code);
            connect(chip, &QPushButton::clicked, this, [this, code = topic.code] {
                chooseTopic(m_key.subcategory == code ? std::nullopt : std::optional<QString>(code));
            });
            row->addWidget(chip);
        }
        row->addStretch(1);
    }
    QHBoxLayout* row = chipRow(m_formatRow);
    auto* all = Widgets::chip(QStringLiteral("formatChip_all"), QStringLiteral("All types"));
    all->setChecked(!m_key.format);
    connect(all, &QPushButton::clicked, this, [this] { chooseFormat(std::nullopt); });
    row->addWidget(all);
    for (const auto& [code, label] : Vocabulary::formatLabels()) {
        auto* chip = Widgets::chip(QStringLiteral("formatChip_") + code, label);
        chip->setChecked(m_key.format == code);
        connect(chip, &QPushButton::clicked, this, [this, code = code] {
            chooseFormat(m_key.format == code ? std::nullopt : std::optional<QString>(code));
        });
        row->addWidget(chip);
    }
    row->addStretch(1);
}

void CategoryScreen::chooseTopic(const std::optional<QString>& topic) {
    m_key.subcategory = topic;
    watchQuestions();
    showFilters();
    showQuestions();
}

void CategoryScreen::chooseFormat(const std::optional<QString>& format) {
    m_key.format = format;
    watchQuestions();
    showFilters();
    showQuestions();
}

void CategoryScreen::watchQuestions() {
    if (m_questions.notifier())
        disconnect(m_questions.notifier(), nullptr, this, nullptr);
    m_questions = m_container.watch(questionsProvider, m_key);
    connect(m_questions.notifier(), &AsyncEntryBase::changed, this, &CategoryScreen::showQuestions);
}

void CategoryScreen::showQuestions() {
    Widgets::clearLayout(m_questionRows);
    if (m_questions.isLoading()) {
        auto* spinner = new Spinner(28, m_questionSection);
        spinner->setObjectName(QStringLiteral("questionsSpinner"));
        m_questionRows->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_questions.error()) {
        m_questionRows->addWidget(Widgets::loadFailure(
            QStringLiteral("Could not load questions."), QStringLiteral("questionsError"),
            [this] { m_container.invalidate(questionsProvider, m_key); }, m_questionSection));
        return;
    }
    const QList<QuestionSummary> questions = m_questions.data().value_or(QList<QuestionSummary>());
    if (questions.isEmpty()) {
        const std::optional<CategorySummary> found = category();
        const bool waiting = found && found->inReview > 0 && !m_key.subcategory && !m_key.format;
        const QString text =
            waiting
                ? QStringLiteral(
                      "These are clinical questions. They are shown once a clinician has reviewed them (") +
                      QString::number(found->inReview) + QStringLiteral(" waiting).")
                : QStringLiteral("No questions match these filters.");
        m_questionRows->addWidget(Widgets::label(text, QStringLiteral("body"),
                                                 QStringLiteral("questionsEmpty"), m_questionSection));
        return;
    }
    for (const QuestionSummary& question : questions) {
        QStringList parts{Vocabulary::formatLabel(question.questionFormat),
                          Vocabulary::difficultyLabel(question.difficulty)};
        if (question.isAdvanced)
            parts << QStringLiteral("Hard panel question");
        if (question.specialtySpecific)
            parts << QStringLiteral("Specialty-specific");
        if (question.subcategoryName)
            parts << *question.subcategoryName;
        auto* card = new Card(question.questionText, parts.join(kDot), m_questionSection);
        card->setObjectName(QStringLiteral("questionCard_") + question.code);
        connect(card, &Card::clicked, this,
                [this, id = question.id] { m_router.push(Routes::question(id)); });
        m_questionRows->addWidget(card);
    }
}
