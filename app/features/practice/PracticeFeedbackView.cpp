#include "features/practice/PracticeFeedbackView.h"

#include "components/MemoryAidView.h"
#include "components/ReportButton.h"
#include "core/theme/AppTheme.h"
#include "core/theme/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kBullet = QStringLiteral("\u2022  ");
const QString kEducationalNote = QStringLiteral(
    "This is an educational assessment to help you prepare. It is not an official NHS recruitment score and "
    "does not predict the outcome of any interview.");

QLabel* selectable(QLabel* label) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

void addList(QVBoxLayout* column, const QString& heading, const QString& name, const QStringList& items) {
    if (items.isEmpty())
        return;
    auto* section = new QWidget;
    section->setObjectName(name);
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    rows->addWidget(Widgets::heading(heading, name + QStringLiteral("Heading"), section));
    for (const QString& item : items)
        rows->addWidget(selectable(
            Widgets::label(kBullet + item, QStringLiteral("body"), QStringLiteral("feedbackLine"), section)));
    column->addWidget(section);
}
} // namespace

QWidget* practiceNoticeView(const PracticeNotice& notice, QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("practiceNotice"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("QFrame#practiceNotice { background: %1; border-radius: 12px; }")
                             .arg(AppTheme::Colour::secondaryContainer.name()));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    column->addWidget(
        Widgets::label(notice.question, QStringLiteral("title"), QStringLiteral("noticeQuestion"), panel));
    QString said;
    if (notice.answer) {
        said = QStringLiteral("We already had an earlier answer to this question, so we used that one:");
        column->addWidget(Widgets::label(said, QStringLiteral("body"), QStringLiteral("noticeText"), panel));
        column->addWidget(selectable(
            Widgets::label(*notice.answer, QStringLiteral("body"), QStringLiteral("noticeAnswer"), panel)));
    } else {
        said =
            QStringLiteral("This follow-up had already been skipped, so your answer to it was not used. Your "
                           "feedback is based on your first answer.");
        column->addWidget(Widgets::label(said, QStringLiteral("body"), QStringLiteral("noticeText"), panel));
    }
    panel->setAccessibleName(said);
    QTimer::singleShot(0, panel, [panel] { Widgets::announce(panel); });
    return panel;
}

QColor ratingColour(Rating rating) {
    switch (rating) {
    case Rating::good:
        return QColor(0x38, 0x8E, 0x3C);
    case Rating::average:
        return QColor(0xEF, 0x6C, 0x00);
    case Rating::poor:
        break;
    }
    return AppTheme::Colour::error;
}

QString feedbackReportContent(const Assessment& assessment) {
    QStringList lines{QStringLiteral("Rating: ") + ratingLabel(assessment.rating())};
    lines << assessment.strengths << assessment.weaknesses << assessment.missingElements;
    if (assessment.improvedAnswer)
        lines << *assessment.improvedAnswer;
    return lines.join(QLatin1Char('\n'));
}

PracticeFeedbackView::PracticeFeedbackView(Container& container, const Assessment& assessment,
                                           const QList<PracticeExchange>& exchanges,
                                           const std::optional<PracticeNotice>& notice, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("feedbackView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    if (notice)
        column->addWidget(practiceNoticeView(*notice, this));

    const Rating rating = assessment.rating();
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("ratingCard"));
    card->setProperty("role", QStringLiteral("card"));
    card->setAttribute(Qt::WA_StyledBackground);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(20, 16, 20, 16);
    cardRow->setSpacing(16);
    auto* label = new QLabel(ratingLabel(rating), card);
    label->setObjectName(QStringLiteral("ratingLabel"));
    label->setStyleSheet(
        QStringLiteral("font-size: 34px; font-weight: 700; color: %1;").arg(ratingColour(rating).name()));
    const QString guide =
        assessment.ruleBased
            ? QStringLiteral("Rough guide: rated by checking your answer for the expected points.")
            : QStringLiteral("Your rating for this answer: Good, Average or Poor.");
    auto* guideLabel = Widgets::label(guide, QStringLiteral("body"), QStringLiteral("ratingGuide"), card);
    cardRow->addWidget(label, 0, Qt::AlignVCenter);
    cardRow->addWidget(guideLabel, 1, Qt::AlignVCenter);
    label->setAccessibleName(QStringLiteral("Rating: ") + ratingLabel(rating));
    card->setAccessibleName(QStringLiteral("Rating: ") + ratingLabel(rating) + QStringLiteral(". ") + guide);
    column->addWidget(card);
    QTimer::singleShot(0, card, [card] { Widgets::announce(card); });

    const bool anySpoken =
        std::any_of(exchanges.begin(), exchanges.end(), [](const auto& e) { return e.spoken; });
    if (anySpoken)
        column->addWidget(
            Widgets::label(QStringLiteral("Rated on the text of your spoken answer, as you checked it. "
                                          "Delivery, such as pace and tone, is not rated."),
                           QStringLiteral("small"), QStringLiteral("spokenNote"), this));

    addList(column, QStringLiteral("What went well"), QStringLiteral("strengths"), assessment.strengths);
    addList(column, QStringLiteral("To improve"), QStringLiteral("weaknesses"), assessment.weaknesses);
    addList(column,
            assessment.ruleBased ? QStringLiteral("Points not found in your answer")
                                 : QStringLiteral("Points not covered"),
            QStringLiteral("missingElements"), assessment.missingElements);

    if (assessment.memoryAid)
        column->addWidget(new MemoryAidView(*assessment.memoryAid, this));

    if (assessment.improvedAnswer) {
        column->addWidget(Widgets::heading(QStringLiteral("A stronger version of your answer"),
                                           QStringLiteral("improvedAnswerHeading"), this));
        auto* improved = selectable(Widgets::label(*assessment.improvedAnswer, QStringLiteral("body-large"),
                                                   QStringLiteral("improvedAnswer"), this));
        column->addWidget(improved);
        auto* copy = Widgets::button(QStringLiteral("copyImprovedAnswer"), QStringLiteral("Copy"),
                                     Widgets::ButtonRole::Text, this);
        copy->setToolTip(QStringLiteral("Copy the stronger answer"));
        connect(copy, &QPushButton::clicked, this,
                [text = *assessment.improvedAnswer] { QApplication::clipboard()->setText(text); });
        column->addWidget(copy, 0, Qt::AlignLeft);
        column->addWidget(Widgets::label(
            QStringLiteral("Built from what you said. Fill any [brackets] with your own details."),
            QStringLiteral("small"), QStringLiteral("improvedAnswerNote"), this));
    }

    QStringList questions;
    for (const PracticeExchange& exchange : exchanges)
        questions << exchange.question;
    column->addWidget(
        new ReportButton(container,
                         ReportSubject{QStringLiteral("Practice feedback"), questions.join(QLatin1Char('\n')),
                                       feedbackReportContent(assessment),
                                       QStringLiteral("Report this feedback")},
                         false, this),
        0, Qt::AlignLeft);
    column->addWidget(
        Widgets::label(kEducationalNote, QStringLiteral("small"), QStringLiteral("educationalNote"), this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto* again = Widgets::button(QStringLiteral("practiseAgainButton"), QStringLiteral("Practise again"),
                                  Widgets::ButtonRole::Filled, this);
    auto* finished = Widgets::button(QStringLiteral("doneButton"), QStringLiteral("Done"),
                                     Widgets::ButtonRole::Outlined, this);
    connect(again, &QPushButton::clicked, this, &PracticeFeedbackView::practiseAgain);
    connect(finished, &QPushButton::clicked, this, &PracticeFeedbackView::done);
    buttons->addWidget(again);
    buttons->addWidget(finished);
    buttons->addStretch(1);
    column->addLayout(buttons);
}
