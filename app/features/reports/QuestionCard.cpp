/*
 * Builds a collapsible card for one report question. The header holds the question text, its score
 * subtitle and a checkable toggle, and the body is created only on first expansion. setExpanded is
 * the only place m_expanded changes: the toggle's toggled signal and header-label clicks caught by
 * the event filter both go through it. It keeps the toggle's checked state, arrow, tooltip and
 * accessible name in step with the card.
 */
#include "features/reports/QuestionCard.h"

#include "components/ReportButton.h"
#include "core/theme/Widgets.h"
#include "domain/practice/PracticeRecords.h"
#include "features/reports/ReportFormat.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Prefix for each feedback line, with two spaces after the bullet to set it apart from the text.
const QString kBullet = QStringLiteral("\u2022  ");

// Text from the candidate or the assessor, shown as written (never as markup) and selectable.
QLabel* text(const QString& content, const QString& role, const QString& name) {
    QLabel* label = Widgets::label(content, role, name);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return label;
}

QLabel* subheading(const QString& content, const QString& name) {
    QLabel* label = text(content, QStringLiteral("body"), name);
    label->setStyleSheet(QStringLiteral("font-weight: 600; color: #041A4E;"));
    label->setAccessibleDescription(QStringLiteral("Heading"));
    return label;
}
} // namespace

// The question is copied into m_question so buildContent can still use it when the card is first
// opened, after the caller's object may be gone.
QuestionCard::QuestionCard(Container& container, const ReportQuestion& question, bool panel, QWidget* parent)
    : QFrame(parent), m_container(container), m_question(question) {
    setObjectName(QStringLiteral("questionCard_%1").arg(question.number));
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);

    m_title = text(question.question, QStringLiteral("body-large"), QStringLiteral("questionTitle"));
    m_subtitle = text(ReportFormat::questionSubtitle(question, panel), QStringLiteral("small"),
                      QStringLiteral("questionSubtitle"));
    m_toggle = new QToolButton;
    m_toggle->setObjectName(QStringLiteral("expandButton"));
    m_toggle->setCheckable(true);
    m_toggle->setArrowType(Qt::DownArrow);
    // toggled fires when the user clicks the button. setExpanded then sets the button's state
    // under a signal blocker, so this connection is not re-entered.
    connect(m_toggle, &QToolButton::toggled, this, &QuestionCard::setExpanded);
    // A click on the heading's text opens or closes the card too, unless it selected some text.
    for (QLabel* label : {m_title, m_subtitle})
        label->installEventFilter(this);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    header->addLayout(texts, 1);
    header->addWidget(m_toggle, 0, Qt::AlignTop);

    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(16, 14, 16, 14);
    m_column->setSpacing(12);
    m_column->addLayout(header);
    // Called with false only to set the closed arrow, tooltip and accessible name; no content is
    // built yet.
    setExpanded(false);
}

void QuestionCard::setExpanded(bool expanded) {
    m_expanded = expanded;
    // The content is built at most once; later calls only show or hide it.
    if (expanded && !m_content) {
        m_content = buildContent();
        m_column->addWidget(m_content);
    }
    if (m_content)
        m_content->setVisible(expanded);
    {
        // Blocking signals stops setChecked from emitting toggled back into setExpanded when the
        // change came from a label click or an outside caller.
        const QSignalBlocker quiet(m_toggle);
        m_toggle->setChecked(expanded);
    }
    m_toggle->setArrowType(expanded ? Qt::UpArrow : Qt::DownArrow);
    const QString action = expanded ? QStringLiteral("Hide the answer and feedback")
                                    : QStringLiteral("Show the answer and feedback");
    m_toggle->setToolTip(action);
    m_toggle->setAccessibleName(action);
}

bool QuestionCard::eventFilter(QObject* watched, QEvent* event) {
    // Only a left-button release with no selected text counts as a click, so dragging to select
    // text in the title or subtitle leaves the card as it is. The event is still handed to the
    // base filter, so the label keeps its own selection handling.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !label->hasSelectedText())
            setExpanded(!m_expanded);
    }
    return QFrame::eventFilter(watched, event);
}

QWidget* QuestionCard::buildContent() {
    const ReportQuestion& question = m_question;
    Container& container = m_container;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("questionContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    column->addWidget(subheading(QStringLiteral("Your answer"), QStringLiteral("answerHeading")));
    // A missing answer shows "Not answered" and a missing follow-up answer shows "Skipped", so
    // both sections always have text under their heading.
    column->addWidget(text(question.answer.value_or(QStringLiteral("Not answered")), QStringLiteral("body"),
                           QStringLiteral("answerText")));
    if (question.followup) {
        column->addSpacing(6);
        column->addWidget(subheading(*question.followup, QStringLiteral("followupQuestion")));
        column->addWidget(text(question.followupAnswer.value_or(QStringLiteral("Skipped")),
                               QStringLiteral("body"), QStringLiteral("followupAnswer")));
    }
    // Adds a heading and one bulleted label per item, and an empty list adds nothing, not even the
    // spacing. Object names are derived from name: for example, "strengths" gives strengthsHeading
    // and strengthsLine.
    const auto list = [&](const QString& heading, const QStringList& items, const QString& name) {
        if (items.isEmpty())
            return;
        column->addSpacing(6);
        column->addWidget(subheading(heading, name + QStringLiteral("Heading")));
        for (const QString& item : items)
            column->addWidget(text(kBullet + item, QStringLiteral("body"), name + QStringLiteral("Line")));
    };
    list(QStringLiteral("What went well"), question.strengths, QStringLiteral("strengths"));
    list(QStringLiteral("To work on"), question.weaknesses, QStringLiteral("weaknesses"));
    list(QStringLiteral("Points you could add"), question.missingElements, QStringLiteral("missing"));
    if (question.improvedAnswer) {
        column->addSpacing(6);
        column->addWidget(subheading(QStringLiteral("A stronger answer"), QStringLiteral("strongerHeading")));
        column->addWidget(
            text(*question.improvedAnswer, QStringLiteral("body"), QStringLiteral("strongerAnswer")));
    }
    auto* report = new ReportButton(
        container,
        ReportSubject{QStringLiteral("Interview report"), ReportFormat::reportedQuestion(question),
                      ReportFormat::reportedContent(question), QStringLiteral("Report this feedback")},
        false);
    column->addWidget(report, 0, Qt::AlignLeft);
    return content;
}
