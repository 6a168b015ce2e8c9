#include "features/questions/QuestionBankScreen.h"

#include "core/router/Routes.h"
#include "core/theme/Card.h"
#include "core/theme/Icons.h"
#include "core/theme/MessageBar.h"
#include "core/theme/ScreenAction.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/QuestionRepository.h"
#include "domain/questions/Vocabulary.h"
#include "features/questions/BankLayout.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kChoiceWidth = 300;

QWidget* choiceField(const QString& label, QComboBox* box, QWidget* parent) {
    auto* field = new QWidget(parent);
    auto* column = new QVBoxLayout(field);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* caption =
        Widgets::label(label, QStringLiteral("small"), box->objectName() + QStringLiteral("Label"), field);
    caption->setBuddy(box);
    box->setAccessibleName(label);
    box->setFixedWidth(kChoiceWidth);
    column->addWidget(caption);
    column->addWidget(box);
    return field;
}
} // namespace

QuestionBankScreen::QuestionBankScreen(Router& router, Container& container, std::optional<QString> pathway,
                                       std::optional<QString> specialty, QWidget* parent)
    : QWidget(parent), m_router(router),
      m_container(container), m_key{pathway && Vocabulary::isKnownPathway(*pathway) ? *pathway
                                                                                    : QStringLiteral("st3"),
                                    specialty} {
    setObjectName(QStringLiteral("questionBankScreen"));

    auto* choices = new QWidget;
    auto* choiceRow = new QHBoxLayout(choices);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    choiceRow->setSpacing(16);
    m_pathwayChoice = new QComboBox;
    m_pathwayChoice->setObjectName(QStringLiteral("pathwayChoice"));
    for (const auto& [code, label] : Vocabulary::pathwayLabels())
        m_pathwayChoice->addItem(label, code);
    m_pathwayChoice->setCurrentIndex(m_pathwayChoice->findData(m_key.pathway));
    m_specialtyChoice = new QComboBox;
    m_specialtyChoice->setObjectName(QStringLiteral("specialtyChoice"));
    choiceRow->addWidget(choiceField(QStringLiteral("Pathway"), m_pathwayChoice, choices));
    choiceRow->addWidget(choiceField(QStringLiteral("Specialty"), m_specialtyChoice, choices));
    choiceRow->addStretch(1);

    m_catalogueSection = new QWidget;
    m_catalogueSection->setObjectName(QStringLiteral("catalogueSection"));
    m_catalogueRows = new QVBoxLayout(m_catalogueSection);
    m_catalogueRows->setContentsMargins(0, 0, 0, 0);
    m_catalogueRows->setSpacing(12);

    FormPage::build(this, {choices, m_catalogueSection}, QStringLiteral("Question bank"), &router,
                    BankLayout::kMaxWidth);

    connect(m_pathwayChoice, &QComboBox::activated, this,
            [this](int index) { choose(m_pathwayChoice->itemData(index).toString(), m_key.specialty); });
    connect(m_specialtyChoice, &QComboBox::activated, this, [this](int index) {
        const QVariant code = m_specialtyChoice->itemData(index);
        choose(m_key.pathway, code.isNull() ? std::nullopt : std::optional<QString>(code.toString()));
    });

    m_specialties = m_container.watch(specialtiesProvider);
    connect(m_specialties.notifier(), &AsyncEntryBase::changed, this, &QuestionBankScreen::fillSpecialties);
    fillSpecialties();
    m_catalogue = m_container.watch(catalogueProvider, m_key);
    connect(m_catalogue.notifier(), &AsyncEntryBase::changed, this, &QuestionBankScreen::showCatalogue);
    showCatalogue();
}

void QuestionBankScreen::fillSpecialties() {
    // While the list loads, or when it fails, only "All specialties" is offered.
    const QList<Specialty> loaded = m_specialties.isLoading() || m_specialties.error()
                                        ? QList<Specialty>()
                                        : m_specialties.data().value_or(QList<Specialty>());
    if (loaded.size() == m_specialtiesShown)
        return;
    m_specialtiesShown = static_cast<int>(loaded.size());
    m_specialtyChoice->clear();
    m_specialtyChoice->addItem(QStringLiteral("All specialties"), QVariant());
    for (const Specialty& specialty : loaded)
        m_specialtyChoice->addItem(specialty.name, specialty.code);
    const int current = m_key.specialty ? m_specialtyChoice->findData(*m_key.specialty) : 0;
    m_specialtyChoice->setCurrentIndex(current >= 0 ? current : 0);
}

void QuestionBankScreen::choose(const QString& pathway, const std::optional<QString>& specialty) {
    if (pathway == m_key.pathway && specialty == m_key.specialty)
        return;
    // Replaced, not pushed: Back leaves the bank instead of stepping through earlier choices.
    m_router.replace(Routes::practiceFor(pathway, specialty));
}

void QuestionBankScreen::showCatalogue() {
    Widgets::clearLayout(m_catalogueRows);
    if (m_catalogue.isLoading()) {
        auto* spinner = new Spinner(28, m_catalogueSection);
        spinner->setObjectName(QStringLiteral("catalogueSpinner"));
        m_catalogueRows->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    if (m_catalogue.error()) {
        m_catalogueRows->addWidget(Widgets::loadFailure(
            QStringLiteral("Could not load the question bank."), QStringLiteral("catalogueError"),
            [this] { m_container.invalidate(catalogueProvider, m_key); }, m_catalogueSection));
        return;
    }
    const QList<CategorySummary> categories = m_catalogue.data().value_or(QList<CategorySummary>());
    int personal = 0;
    int ready = 0;
    int waiting = 0;
    for (const CategorySummary& category : categories) {
        personal += category.personal;
        ready += category.published;
        waiting += category.inReview;
    }
    m_catalogueRows->addWidget(personalCard(personal));
    QString line = QString::number(ready) + QStringLiteral(" questions ready");
    if (waiting >= 1)
        line += QStringLiteral(" \u00B7 ") + QString::number(waiting) +
                QStringLiteral(" clinical questions awaiting clinical review");
    m_catalogueRows->addWidget(Widgets::label(line, QStringLiteral("body"),
                                              QStringLiteral("questionsReadyLine"), m_catalogueSection));
    for (const CategorySummary& category : categories)
        m_catalogueRows->addWidget(categoryTile(category));
}

QWidget* QuestionBankScreen::personalCard(int personal) {
    auto* card = new QFrame(m_catalogueSection);
    card->setObjectName(QStringLiteral("personalQuestionsCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new QLabel(card);
    icon->setPixmap(Icons::person().pixmap(28, 28));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    const QString title = personal != 0 ? QString::number(personal) + QStringLiteral(" personal questions")
                                        : QStringLiteral("Questions from your CV and USPs");
    texts->addWidget(
        Widgets::label(title, QStringLiteral("title"), QStringLiteral("personalQuestionsTitle"), card));
    texts->addWidget(Widgets::label(QStringLiteral("Built only from items you confirmed"),
                                    QStringLiteral("small"), QStringLiteral("personalQuestionsSubtitle"),
                                    card));
    row->addLayout(texts, 1);
    if (m_building) {
        auto* spinner = new Spinner(20, card);
        spinner->setObjectName(QStringLiteral("buildSpinner"));
        row->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        auto* button = Widgets::button(QStringLiteral("buildPersonalButton"),
                                       personal != 0 ? QStringLiteral("Rebuild") : QStringLiteral("Build"),
                                       Widgets::ButtonRole::Text, card);
        connect(button, &QPushButton::clicked, this, &QuestionBankScreen::build);
        row->addWidget(button, 0, Qt::AlignVCenter);
    }
    return card;
}

QWidget* QuestionBankScreen::categoryTile(const CategorySummary& category) {
    QStringList parts{Vocabulary::emphasisLabel(category.emphasis),
                      QString::number(category.published) + (category.published == 1
                                                                 ? QStringLiteral(" question")
                                                                 : QStringLiteral(" questions"))};
    if (category.inReview > 0)
        parts << QString::number(category.inReview) + QStringLiteral(" awaiting clinical review");
    if (category.personal > 0)
        parts << QString::number(category.personal) + QStringLiteral(" personal");
    auto* card = new Card(category.name, parts.join(QStringLiteral(" \u00B7 ")), m_catalogueSection);
    card->setObjectName(QStringLiteral("categoryTile_%1").arg(category.number));
    card->setBadge(QString::number(category.number), category.emphasis == 3);
    const QString target = Routes::practiceCategory(m_key.pathway, category.number, m_key.specialty);
    connect(card, &Card::clicked, this, [this, target] { m_router.push(target); });
    return card;
}

void QuestionBankScreen::setBuilding(bool building) {
    m_building = building;
    showCatalogue();
}

void QuestionBankScreen::build() {
    if (m_building)
        return;
    Container* container = &m_container;
    screenAction(
        this, [this](bool busy) { setBuilding(busy); },
        [repository = m_container.read(questionRepositoryProvider)] { return repository->buildPersonal(); },
        [this, container](int made) {
            container->invalidateAll(catalogueProvider);
            MessageBar::show(this, made != 0
                                       ? QString::number(made) + QStringLiteral(" personal questions ready.")
                                       : QStringLiteral("No personal questions could be made yet."));
        });
}
