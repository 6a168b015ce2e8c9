#include "features/jobs/JobResultsView.h"

#include "core/theme/Widgets.h"
#include "features/jobs/JobText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QFrame* card(const QString& objectName, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setProperty("role", QStringLiteral("card"));
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(4);
    return frame;
}

QLabel* text(const QString& value, const QString& role, const QString& objectName, QWidget* parent) {
    QLabel* label = Widgets::label(value, role, objectName, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A card titled `title` with `below` under it in small print.
QFrame* titledCard(const QString& objectName, const QString& title, const QString& below, QWidget* parent) {
    QFrame* frame = card(objectName, parent);
    frame->layout()->addWidget(
        text(title, QStringLiteral("body-large"), objectName + QStringLiteral("Title"), frame));
    frame->layout()->addWidget(
        text(below, QStringLiteral("small"), objectName + QStringLiteral("Detail"), frame));
    return frame;
}
} // namespace

JobResultsView::JobResultsView(const JobAnalysis& analysis, const QList<TailoredQuestion>& questions,
                               QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("jobResults"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    const auto heading = [&](const QString& title, const QString& objectName) {
        column->addSpacing(8);
        column->addWidget(Widgets::heading(title, objectName, this));
    };

    if (!analysis.profileConfirmed) {
        QFrame* warning = card(QStringLiteral("noConfirmedItems"), this);
        // Highlighted: nothing below can mean much until the profile is confirmed.
        warning->setStyleSheet(
            QStringLiteral("QFrame#noConfirmedItems { background: #D9E8FA; border: 1px solid #0366C6; }"));
        warning->layout()->addWidget(
            text(QStringLiteral(
                     "Your profile has no confirmed items yet, so nothing could be matched. Confirm your "
                     "CV and profile, then analyse again."),
                 QStringLiteral("body"), QStringLiteral("noConfirmedItemsText"), warning));
        column->addWidget(warning);
    }

    if (analysis.essentialTotal + analysis.desirableTotal > 0) {
        QFrame* counts = card(QStringLiteral("criteriaCounts"), this);
        counts->layout()->addWidget(text(QStringLiteral("Essential criteria with evidence: %1 of %2")
                                             .arg(analysis.essentialMet)
                                             .arg(analysis.essentialTotal),
                                         QStringLiteral("body"), QStringLiteral("essentialCount"), counts));
        counts->layout()->addWidget(text(QStringLiteral("Desirable criteria with evidence: %1 of %2")
                                             .arg(analysis.desirableMet)
                                             .arg(analysis.desirableTotal),
                                         QStringLiteral("body"), QStringLiteral("desirableCount"), counts));
        if (!analysis.markersFound)
            counts->layout()->addWidget(
                text(QStringLiteral("No Essential/Desirable labels were found, so every "
                                    "criterion is treated as essential."),
                     QStringLiteral("small"), QStringLiteral("noMarkers"), counts));
        column->addWidget(counts);
    }

    if (!analysis.plan.isEmpty()) {
        heading(QStringLiteral("Preparation plan"), QStringLiteral("planHeading"));
        for (qsizetype i = 0; i < analysis.plan.size(); ++i) {
            const QString number = QString::number(i + 1);
            auto* row = new QWidget(this);
            row->setObjectName(QStringLiteral("planItem_") + number);
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(10);
            auto* badge = new QLabel(number, row);
            badge->setObjectName(QStringLiteral("planNumber_") + number);
            badge->setProperty("role", QStringLiteral("badge"));
            badge->setFixedSize(28, 28);
            badge->setAlignment(Qt::AlignCenter);
            badge->setStyleSheet(QStringLiteral("border-radius: 14px;"));
            line->addWidget(badge, 0, Qt::AlignTop);
            line->addWidget(
                text(analysis.plan[i], QStringLiteral("body"), QStringLiteral("planText_") + number, row), 1);
            column->addWidget(row);
        }
    }

    if (!analysis.gaps.isEmpty()) {
        heading(QStringLiteral("Gaps and missing evidence"), QStringLiteral("gapsHeading"));
        for (qsizetype i = 0; i < analysis.gaps.size(); ++i) {
            const Gap& gap = analysis.gaps[i];
            QString detail = (gap.essential ? QStringLiteral("Essential") : QStringLiteral("Desirable")) +
                             QStringLiteral(" \u00B7 ") +
                             (gap.partlyShown ? QStringLiteral("partly shown") : QStringLiteral("not shown"));
            if (gap.suggestion)
                detail += QLatin1Char('\n') + *gap.suggestion;
            column->addWidget(titledCard(QStringLiteral("gap_%1").arg(i), gap.criterion, detail, this));
        }
    }

    if (!analysis.strengths.isEmpty()) {
        heading(QStringLiteral("Strengths with evidence"), QStringLiteral("strengthsHeading"));
        for (qsizetype i = 0; i < analysis.strengths.size(); ++i) {
            const Strength& strength = analysis.strengths[i];
            column->addWidget(titledCard(QStringLiteral("strength_%1").arg(i), strength.criterion,
                                         QStringLiteral("Your profile: ") + strength.evidence, this));
        }
    }

    if (!questions.isEmpty()) {
        heading(QStringLiteral("Tailored questions"), QStringLiteral("questionsHeading"));
        for (qsizetype i = 0; i < questions.size(); ++i)
            column->addWidget(titledCard(QStringLiteral("question_%1").arg(i), questions[i].questionText,
                                         JobText::questionTagLabel(questions[i].tag), this));
    }

    if (!analysis.duties.isEmpty()) {
        heading(QStringLiteral("Key duties in the job description"), QStringLiteral("dutiesHeading"));
        for (const auto& [area, duties] : analysis.duties) {
            auto* label = Widgets::label(JobText::dutyAreaLabel(area), QStringLiteral("body-large"),
                                         QStringLiteral("dutyArea_") + area, this);
            label->setStyleSheet(QStringLiteral("font-weight: 600;"));
            column->addWidget(label);
            for (qsizetype i = 0; i < duties.size(); ++i)
                column->addWidget(text(QStringLiteral("\u2022 ") + duties[i], QStringLiteral("body"),
                                       QStringLiteral("duty_%1_%2").arg(area).arg(i), this));
        }
    }

    column->addSpacing(8);
    column->addWidget(
        text(QStringLiteral("Matches use only the items you confirmed in your profile. This is a "
                            "preparation aid, not a shortlisting decision."),
             QStringLiteral("small"), QStringLiteral("resultsNote"), this));
}
