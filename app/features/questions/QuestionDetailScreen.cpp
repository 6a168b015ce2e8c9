#include "features/questions/QuestionDetailScreen.h"

#include "components/ReportButton.h"
#include "core/router/Routes.h"
#include "core/theme/Spinner.h"
#include "core/theme/Widgets.h"
#include "core/ui/FormPage.h"
#include "core/ui/Router.h"
#include "data/providers/CoreProviders.h"
#include "data/providers/QuestionProviders.h"
#include "domain/questions/Vocabulary.h"
#include "platform/PluginRegistry.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int kDetailWidth = 760;
const QString kBullet = QStringLiteral("\u2022  ");

QLabel* bullet(const QString& text, QWidget* parent) {
    auto* line = Widgets::label(kBullet + text, QStringLiteral("body"), QStringLiteral("bulletLine"), parent);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return line;
}

QLabel* chipLabel(const QString& text, QWidget* parent) {
    auto* chip = new QLabel(text, parent);
    chip->setObjectName(QStringLiteral("detailChip"));
    chip->setStyleSheet(
        QStringLiteral("background: #EAF2FB; color: #041A4E; border-radius: 12px; padding: 4px 10px;"));
    return chip;
}

QCoro::Task<void> openQuietly(platform::LinkLauncher* launcher, QUrl url) {
    // Nothing opened is nothing to report: the address is on screen as the button's text anyway.
    try {
        if (launcher)
            co_await launcher->open(url);
    } catch (...) {
    }
}
} // namespace

QuestionDetailScreen::QuestionDetailScreen(Router& router, Container& container, QString id, QWidget* parent)
    : QWidget(parent), m_router(router), m_container(container), m_id(std::move(id)) {
    setObjectName(QStringLiteral("questionDetailScreen"));
    auto* holder = new QWidget;
    m_body = new QVBoxLayout(holder);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(14);
    QLabel* title = FormPage::build(this, {holder}, QStringLiteral("Question"), &router, kDetailWidth);
    // The report button joins the app bar once the question has loaded.
    m_actions = FormPage::actionRow(title);

    m_detail = m_container.watch(detailProvider, m_id);
    connect(m_detail.notifier(), &AsyncEntryBase::changed, this, &QuestionDetailScreen::showDetail);
    showDetail();
}

void QuestionDetailScreen::showDetail() {
    Widgets::clearLayout(m_body);
    Widgets::clearLayout(m_actions);
    m_modelAnswerSection = nullptr;
    m_modelAnswerRows = nullptr;
    if (m_detail.isLoading()) {
        auto* spinner = new Spinner(28);
        spinner->setObjectName(QStringLiteral("detailSpinner"));
        m_body->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    const auto centred = [this](const QString& text, const QString& name) {
        auto* label = Widgets::label(text, QStringLiteral("body"), name);
        label->setAlignment(Qt::AlignCenter);
        m_body->addWidget(label);
    };
    if (m_detail.error()) {
        m_body->addWidget(Widgets::loadFailure(QStringLiteral("Could not load this question."),
                                               QStringLiteral("detailError"),
                                               [this] { m_container.invalidate(detailProvider, m_id); }),
                          0, Qt::AlignHCenter);
        return;
    }
    const std::optional<QuestionDetail> detail = m_detail.data().value_or(std::nullopt);
    if (!detail) {
        centred(QStringLiteral("This question is not available."), QStringLiteral("detailUnavailable"));
        return;
    }
    m_actions->addWidget(new ReportButton(m_container,
                                          ReportSubject{QStringLiteral("Question ") + detail->summary.code,
                                                        detail->summary.questionText, QString(),
                                                        QStringLiteral("Report this question")},
                                          true));
    buildBody(*detail);
}

void QuestionDetailScreen::buildBody(const QuestionDetail& detail) {
    const QuestionSummary& q = detail.summary;
    m_body->addWidget(
        Widgets::label(detail.categoryName, QStringLiteral("small"), QStringLiteral("detailCategory")));
    auto* text =
        Widgets::label(q.questionText, QStringLiteral("heading"), QStringLiteral("detailQuestionText"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_body->addWidget(text);

    auto* chips = new QWidget;
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    QStringList chipTexts{Vocabulary::formatLabel(q.questionFormat),
                          Vocabulary::difficultyLabel(q.difficulty)};
    if (q.isAdvanced)
        chipTexts << QStringLiteral("Hard panel question");
    chipTexts << detail.specialties;
    for (const QString& chip : chipTexts)
        chipRow->addWidget(chipLabel(chip, chips));
    chipRow->addStretch(1);
    m_body->addWidget(chips);

    auto* practise = Widgets::button(QStringLiteral("practiseButton"),
                                     QStringLiteral("Practise this question"), Widgets::ButtonRole::Filled);
    practise->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    connect(practise, &QPushButton::clicked, this,
            [this, id = q.id] { m_router.push(Routes::questionPractise(id)); });
    m_body->addWidget(practise);

    const auto heading = [this](const QString& text) {
        m_body->addWidget(Widgets::heading(text, QStringLiteral("sectionHeading")));
    };
    if (detail.guidance) {
        heading(QStringLiteral("How to approach it"));
        m_body->addWidget(
            Widgets::label(*detail.guidance, QStringLiteral("body"), QStringLiteral("guidance")));
    }
    if (!detail.expectedElements.isEmpty()) {
        heading(QStringLiteral("A strong answer covers"));
        for (const QString& element : detail.expectedElements)
            m_body->addWidget(bullet(element, nullptr));
    }
    if (!detail.commonMistakes.isEmpty()) {
        heading(QStringLiteral("Common mistakes"));
        for (const QString& mistake : detail.commonMistakes)
            m_body->addWidget(bullet(mistake, nullptr));
    }
    if (!detail.followups.isEmpty()) {
        heading(QStringLiteral("Likely follow-up questions"));
        for (const Followup& followup : detail.followups) {
            m_body->addWidget(bullet(followup.text, nullptr));
            if (followup.trigger) {
                auto* trigger =
                    Widgets::label(*followup.trigger, QStringLiteral("small"), QStringLiteral("trigger"));
                trigger->setContentsMargins(22, 0, 0, 0);
                m_body->addWidget(trigger);
            }
        }
    }

    m_modelAnswerSection = new QWidget;
    m_modelAnswerSection->setObjectName(QStringLiteral("modelAnswerSection"));
    m_modelAnswerRows = new QVBoxLayout(m_modelAnswerSection);
    m_modelAnswerRows->setContentsMargins(0, 0, 0, 0);
    m_body->addWidget(m_modelAnswerSection);
    if (!m_modelAnswer.notifier()) {
        m_modelAnswer = m_container.watch(modelAnswerProvider, m_id);
        connect(m_modelAnswer.notifier(), &AsyncEntryBase::changed, this,
                &QuestionDetailScreen::showModelAnswer);
    }
    showModelAnswer();

    if (!detail.competencies.isEmpty()) {
        heading(QStringLiteral("What the panel is assessing"));
        m_body->addWidget(Widgets::label(detail.competencies.join(QStringLiteral(" \u00B7 ")),
                                         QStringLiteral("body"), QStringLiteral("competencies")));
    }
    if (!detail.references.isEmpty()) {
        heading(QStringLiteral("Further reading"));
        for (const Reference& reference : detail.references) {
            auto* link = Widgets::button(QStringLiteral("referenceButton"), reference.title,
                                         Widgets::ButtonRole::Text);
            link->setStyleSheet(QStringLiteral("text-align: left;"));
            link->setToolTip(reference.url);
            connect(link, &QPushButton::clicked, this, [this, url = reference.url] { openReference(url); });
            m_body->addWidget(link, 0, Qt::AlignLeft);
        }
    }
    QString footer = q.code;
    if (detail.reviewDueAt)
        footer += QStringLiteral(" \u00B7 content review due ") +
                  QLocale().toString(detail.reviewDueAt->date(), QStringLiteral("MMMM yyyy"));
    m_body->addWidget(Widgets::label(footer, QStringLiteral("small"), QStringLiteral("detailFooter")));
    m_body->addStretch(1);
}

void QuestionDetailScreen::showModelAnswer() {
    if (!m_modelAnswerRows)
        return;
    Widgets::clearLayout(m_modelAnswerRows);
    const bool available = !m_modelAnswer.isLoading() && !m_modelAnswer.error() && m_modelAnswer.data() &&
                           m_modelAnswer.data()->access == ModelAnswerAccess::ok;
    m_modelAnswerSection->setVisible(available);
    if (!available)
        return;
    const ModelAnswer& answer = *m_modelAnswer.data();
    auto* card = new QFrame;
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    auto* heading =
        Widgets::heading(QStringLiteral("Model answer"), QStringLiteral("modelAnswerHeading"), card);
    column->addWidget(heading);
    if (!m_revealed) {
        column->addWidget(Widgets::label(QStringLiteral("Try answering out loud first, then compare."),
                                         QStringLiteral("body"), QStringLiteral("modelAnswerPrompt"), card));
        auto* show = Widgets::button(QStringLiteral("showModelAnswerButton"),
                                     QStringLiteral("Show model answer"), Widgets::ButtonRole::Compact, card);
        connect(show, &QPushButton::clicked, this, [this] {
            m_revealed = true;
            showModelAnswer();
        });
        column->addWidget(show, 0, Qt::AlignLeft);
    } else {
        if (answer.structure)
            column->addWidget(Widgets::label(QStringLiteral("Structure: ") + *answer.structure,
                                             QStringLiteral("body"), QStringLiteral("modelAnswerStructure"),
                                             card));
        auto* text = Widgets::label(answer.answer.value_or(QString()), QStringLiteral("body-large"),
                                    QStringLiteral("modelAnswerText"), card);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column->addWidget(text);
        column->addWidget(Widgets::label(
            QStringLiteral(
                "Illustrative only. Panels can tell a learned answer: build yours from your own experience."),
            QStringLiteral("small"), QStringLiteral("modelAnswerNote"), card));
    }
    m_modelAnswerRows->addWidget(card);
}

void QuestionDetailScreen::openReference(const QString& url) {
    const auto platform = m_container.read(platformProvider);
    openQuietly(platform->plugins ? platform->plugins->linkLauncher : nullptr, QUrl(url));
}
