#include "components/MemoryAidView.h"

#include "core/theme/AppTheme.h"
#include "core/theme/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MemoryAidView::MemoryAidView(const MemoryAid& aid, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("memoryAidView"));
    setProperty("role", QStringLiteral("card"));
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);
    column->addWidget(
        Widgets::heading(QStringLiteral("Remember it"), QStringLiteral("memoryAidHeading"), this));

    QStringList spaced;
    for (const QChar c : aid.word)
        spaced << QString(c);
    auto* word = new QLabel(spaced.join(QStringLiteral("  ")), this);
    word->setObjectName(QStringLiteral("memoryAidWord"));
    word->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: 800; color: %1;")
                            .arg(AppTheme::Colour::primary.name()));
    word->setAccessibleName(aid.spokenWord());
    column->addWidget(word);
    if (aid.basis)
        column->addWidget(Widgets::label(QStringLiteral("A framework many panels will recognise."),
                                         QStringLiteral("small"), QStringLiteral("memoryAidBasis"), this));

    for (int i = 0; i < aid.letters.size(); ++i) {
        const MemoryLetter& letter = aid.letters[i];
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("memoryLetter_%1").arg(i));
        row->setAccessibleName(letter.letter + QStringLiteral(": ") + letter.cue + QStringLiteral(". ") +
                               (letter.covered ? QStringLiteral("Covered in your answer")
                                               : QStringLiteral("Not in your answer")));
        row->setFocusPolicy(Qt::TabFocus);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto* badge = new QLabel(letter.letter, row);
        badge->setFixedSize(32, 32);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(
            QStringLiteral("border-radius: 16px; font-weight: 700; background: %1; color: %2;")
                .arg((letter.covered ? AppTheme::Colour::primary : AppTheme::Colour::surfaceHighest).name(),
                     (letter.covered ? AppTheme::Colour::onPrimary : AppTheme::Colour::onSurface).name()));
        auto* cue = new QLabel(letter.cue, row);
        cue->setWordWrap(true);
        cue->setProperty("role", QStringLiteral("body-large"));
        auto* status = new QLabel(letter.covered ? QStringLiteral("\u2714") : QStringLiteral("\u25CB"), row);
        status->setObjectName(letter.covered ? QStringLiteral("coveredMark") : QStringLiteral("missingMark"));
        status->setStyleSheet(
            QStringLiteral("font-size: 20px; color: %1;")
                .arg((letter.covered ? AppTheme::Colour::primary : AppTheme::Colour::outline).name()));
        // The row speaks for its parts.
        for (QLabel* part : {badge, cue, status})
            part->setAccessibleName(QString());
        line->addWidget(badge);
        line->addWidget(cue, 1);
        line->addWidget(status);
        column->addWidget(row);
    }
    column->addWidget(
        Widgets::label(aid.everyLetterCovered()
                           ? QStringLiteral("Your answer covered every letter.")
                           : QStringLiteral("Ticked letters were in your answer. Add the others next time."),
                       QStringLiteral("small"), QStringLiteral("memoryAidClosing"), this));
}
