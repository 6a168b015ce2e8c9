/*
 * Builds the spoken-answer panel once, then redraws the whole of it from the controller's current
 * answer each time the controller signals a change. The constructor lays out the parts in
 * on-screen order: the unplayed question, a status row with microphone and clock, the think and
 * expectation lines, any problem, the transcript or its word count, and six buttons whose clicks
 * call straight into the controller. redraw() reads the phase, times, problem and transcript from
 * the controller. It fills each label's text and spoken name, and shows only the parts and buttons
 * that fit the phase. It also remembers the last phase, spoken status and problem, so it announces
 * only changes and moves focus only when the phase changes.
 */
#include "components/voice/SpokenAnswerPanel.h"

#include "core/speech/SpokenAnswerController.h"
#include "core/theme/AppTheme.h"
#include "core/theme/Widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Drawn here rather than taken from the platform's icons, which have no microphone.
QPixmap microphone(const QColor& colour, bool filled) {
    // Drawn at 48×48 and scaled down, both into the 24×24 icon label and as a button icon. The
    // body is a rounded capsule, outlined or filled by `filled`, over a cradle arc, a stem and a
    // base.
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    p.drawRoundedRect(QRectF(17, 5, 14, 24), 7, 7);
    p.setBrush(Qt::NoBrush);
    // Angles are in sixteenths of a degree. The arc starts at 180° (the left side) and sweeps
    // 180°, which draws the lower half of the cradle.
    p.drawArc(QRectF(11, 12, 26, 24), 180 * 16, 180 * 16);
    p.drawLine(QPointF(24, 36), QPointF(24, 43));
    p.drawLine(QPointF(17, 43), QPointF(31, 43));
    return pixmap;
}

// Two wordings of one status. `text` is what the label shows, and `spoken` is its accessible name,
// so "…" on screen can be read aloud as a full stop.
struct Status {
    QString text;
    QString spoken;
};

// Reviewing, and any phase not listed, fall through to an empty Status, which redraw() hides and
// does not announce. While thinking with a budget of 30, the label reads "Take a moment to think."
// and the spoken name reads "Thinking time, 30 seconds.".
Status statusOf(const VoiceAnswer& answer) {
    const auto same = [](const QString& text) { return Status{text, text}; };
    switch (answer.phase()) {
    case VoicePhase::speakingQuestion:
        return {u"The interviewer is asking the question…"_s, u"The interviewer is asking the question."_s};
    case VoicePhase::thinking:
        return {u"Take a moment to think."_s, u"Thinking time, %1 seconds."_s.arg(answer.thinkBudget())};
    // Held and paused share their wording, and the pause cause picks it. A user pause, or any
    // other cause, falls back to plain "Paused.".
    case VoicePhase::held:
    case VoicePhase::paused:
        if (answer.pauseCause() == PauseCause::appHidden)
            return same(u"Paused while the app was in the background."_s);
        if (answer.pauseCause() == PauseCause::network)
            return same(u"Paused: connection lost."_s);
        return same(u"Paused."_s);
    case VoicePhase::recording:
        return same(u"Listening. Take your time: pauses are fine."_s);
    case VoicePhase::finishing:
        return {u"Finishing…"_s, u"Finishing."_s};
    case VoicePhase::reviewing:
        break;
    }
    return {};
}

// For 125 seconds this reads "Answer time 2 minutes 5 seconds": the spoken form of the clock,
// whose shown digits come from clockLabel().
QString spokenClock(int seconds) {
    return u"Answer time %1 minutes %2 seconds"_s.arg(seconds / 60).arg(seconds % 60);
}

// Keeps the shown text and the screen reader's name of one label in step.
void setTextAndName(QLabel* label, const QString& text, const QString& spoken) {
    label->setText(text);
    label->setAccessibleName(spoken);
}

} // namespace

// Every widget is created here once. redraw() only shows, hides and refills them, so the order
// they are added in is the order on screen.
SpokenAnswerPanel::SpokenAnswerPanel(std::shared_ptr<SpokenAnswerController> controller, bool voiceOnly,
                                     QWidget* parent)
    : QWidget(parent), m_controller(std::move(controller)), m_voiceOnly(voiceOnly) {
    setObjectName(u"spokenAnswerPanel"_s);
    setAccessibleName(u"Spoken answer"_s);
    // The panel groups its controls; only the controls themselves take focus.
    setFocusPolicy(Qt::NoFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    // Shown only in voice-only mode when the controller reports the question unplayed, so the
    // candidate can still read it.
    m_unplayed = new QWidget(this);
    m_unplayed->setObjectName(u"unplayedQuestion"_s);
    auto* unplayedColumn = new QVBoxLayout(m_unplayed);
    unplayedColumn->setContentsMargins(0, 0, 0, 0);
    unplayedColumn->setSpacing(4);
    unplayedColumn->addWidget(Widgets::label(u"The question could not be played aloud:"_s, u"small"_s,
                                             u"unplayedNote"_s, m_unplayed));
    m_unplayedQuestion = Widgets::label(QString(), u"body-large"_s, u"unplayedQuestionText"_s, m_unplayed);
    unplayedColumn->addWidget(m_unplayedQuestion);
    column->addWidget(m_unplayed);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_mic = new QLabel(this);
    m_mic->setObjectName(u"micIcon"_s);
    m_mic->setFixedSize(24, 24);
    m_mic->setScaledContents(true);
    row->addWidget(m_mic);
    m_status = Widgets::label(QString(), u"body"_s, u"voiceStatus"_s, this);
    row->addWidget(m_status, 1);
    m_clock = new QLabel(this);
    m_clock->setObjectName(u"answerClock"_s);
    // Digits of the app font share one width; a fixed width keeps the row still as the clock runs.
    m_clock->setMinimumWidth(m_clock->fontMetrics().horizontalAdvance(u"00:00"_s) + 4);
    m_clock->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_clock);
    column->addLayout(row);

    m_think = Widgets::label(QString(), u"body"_s, u"thinkLine"_s, this);
    column->addWidget(m_think);
    m_expect = Widgets::label(QString(), u"small"_s, u"expectLine"_s, this);
    column->addWidget(m_expect);
    m_problem = Widgets::label(QString(), u"error"_s, u"voiceProblem"_s, this);
    column->addWidget(m_problem);

    // The selector names this frame's object name, so the border rule reaches this frame alone and
    // not any frame inside it.
    m_transcriptBox = new QFrame(this);
    m_transcriptBox->setObjectName(u"transcriptBox"_s);
    m_transcriptBox->setStyleSheet(
        u"QFrame#transcriptBox { border: 1px solid %1; border-radius: 8px; }"_s.arg(
            AppTheme::Colour::outline.name()));
    auto* boxColumn = new QVBoxLayout(m_transcriptBox);
    boxColumn->setContentsMargins(12, 10, 12, 10);
    m_transcript = Widgets::label(QString(), u"body"_s, u"transcriptText"_s, m_transcriptBox);
    m_transcript->setTextInteractionFlags(Qt::TextSelectableByMouse);
    boxColumn->addWidget(m_transcript);
    column->addWidget(m_transcriptBox);
    // In voice-only mode this word count stands in for the transcript box.
    m_wordsHeard = Widgets::label(QString(), u"body"_s, u"wordsHeard"_s, this);
    column->addWidget(m_wordsHeard);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    QStyle* style = QApplication::style();
    // One drawn icon in the on-primary colour serves the two filled buttons that begin or resume
    // listening.
    const QIcon mic(microphone(AppTheme::Colour::onPrimary, true));
    m_startNow =
        Widgets::button(u"startNowButton"_s, u"Start answering"_s, Widgets::ButtonRole::Filled, this);
    m_startNow->setIcon(mic);
    m_resumeHeld = Widgets::button(u"resumeHeldButton"_s, u"Resume"_s, Widgets::ButtonRole::Outlined, this);
    m_resumeHeld->setIcon(style->standardIcon(QStyle::SP_MediaPlay));
    m_pause = Widgets::button(u"pauseButton"_s, u"Pause"_s, Widgets::ButtonRole::Outlined, this);
    m_pause->setIcon(style->standardIcon(QStyle::SP_MediaPause));
    m_resume = Widgets::button(u"resumeButton"_s, u"Resume"_s, Widgets::ButtonRole::Filled, this);
    m_resume->setIcon(mic);
    m_finish = Widgets::button(u"finishButton"_s, u"Finish and check"_s, Widgets::ButtonRole::Filled, this);
    // Keeps the Filled role from the helper, but is tagged "tonal" and recoloured from the
    // primary-container pair.
    m_finish->setProperty("role", u"tonal"_s);
    m_finish->setStyleSheet(u"QPushButton { background: %1; color: %2; border: none; }"_s.arg(
        AppTheme::Colour::primaryContainer.name(), AppTheme::Colour::onPrimaryContainer.name()));
    m_finish->setIcon(style->standardIcon(QStyle::SP_MediaStop));
    m_replay =
        Widgets::button(u"replayButton"_s, u"Hear the question again"_s, Widgets::ButtonRole::Text, this);
    m_replay->setIcon(style->standardIcon(QStyle::SP_BrowserReload));
    // Added in this order; firstAction() walks the same order to pick where focus lands.
    for (QPushButton* b : {m_startNow, m_resumeHeld, m_pause, m_resume, m_finish, m_replay})
        buttons->addWidget(b);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The lambdas hold the raw controller pointer. The panel keeps the shared pointer for its
    // whole life, and each connection uses the panel as context, so the connections end with the
    // panel.
    SpokenAnswerController* c = m_controller.get();
    connect(m_startNow, &QPushButton::clicked, this, [c] { c->startNow(); });
    connect(m_resumeHeld, &QPushButton::clicked, this, [c] { c->resume(); });
    connect(m_pause, &QPushButton::clicked, this, [c] { c->pause(PauseCause::user); });
    connect(m_resume, &QPushButton::clicked, this, [c] { c->resume(); });
    connect(m_finish, &QPushButton::clicked, this, [c] { c->finish(); });
    connect(m_replay, &QPushButton::clicked, this, [c] { c->replay(); });
    connect(c, &SpokenAnswerController::changed, this, &SpokenAnswerPanel::redraw);
    // Fills the panel at once instead of leaving it blank until the controller's first change.
    redraw();
}

SpokenAnswerPanel::~SpokenAnswerPanel() = default;

void SpokenAnswerPanel::setVoiceOnly(bool voiceOnly) {
    // A repeated value costs no redraw. A real change swaps the transcript box for the word count
    // and shows or hides the unplayed question.
    if (m_voiceOnly == voiceOnly)
        return;
    m_voiceOnly = voiceOnly;
    redraw();
}

// Uses isHidden(), the button's own flag, so the result holds even while the panel itself is not
// on screen. In finishing and reviewing every button is hidden, so this returns null.
QPushButton* SpokenAnswerPanel::firstAction() const {
    for (QPushButton* b : {m_startNow, m_resumeHeld, m_pause, m_resume, m_finish, m_replay})
        if (!b->isHidden())
            return b;
    return nullptr;
}

// Between calls it keeps only m_shownPhase, m_spokenStatus and m_shownProblem, which tell a change
// from a repeat. Everything else is recomputed from the controller.
void SpokenAnswerPanel::redraw() {
    const SpokenAnswerController& c = *m_controller;
    const VoiceAnswer& answer = c.answer();
    // The same reading of the controller's clock feeds the answer clock, think time and target
    // check, so they agree within one draw.
    const QDateTime now = c.now();
    const VoicePhase phase = answer.phase();
    // Asked before anything is hidden: hiding the focused button moves focus elsewhere.
    QWidget* focused = QApplication::focusWidget();
    // The check runs only for a widget inside this panel; focus elsewhere on the screen is left
    // alone when the phase changes.
    const bool focusInside = focused && isAncestorOf(focused);

    // Needs both voice-only mode and an unplayed question; the question text is refilled either
    // way.
    m_unplayed->setVisible(m_voiceOnly && c.questionUnplayed());
    Widgets::setLabelText(m_unplayedQuestion, c.question());

    const bool recording = phase == VoicePhase::recording;
    m_mic->setPixmap(
        microphone(recording ? AppTheme::Colour::primary : AppTheme::Colour::onSurfaceVariant, recording));
    const Status status = statusOf(answer);
    setTextAndName(m_status, status.text, status.spoken);
    m_status->setVisible(!status.text.isEmpty());
    // Announces only after the first draw, and only a new, non-empty spoken wording. Redraws on
    // every clock tick therefore stay silent until the phase or pause cause changes.
    if (m_shownPhase && status.spoken != m_spokenStatus && !status.spoken.isEmpty())
        Widgets::announce(m_status);
    m_spokenStatus = status.spoken;

    const int seconds = answer.answerSeconds(now);
    setTextAndName(m_clock, clockLabel(seconds), spokenClock(seconds));
    // The theme's own accent is too light to read as text on white; its darker sibling keeps the
    // contrast while still standing out from the body text.
    const QColor clockColour =
        seconds > answer.targetSeconds() ? AppTheme::Colour::tertiary : AppTheme::Colour::onSurface;
    m_clock->setStyleSheet(u"QLabel { color: %1; font-weight: 600; }"_s.arg(clockColour.name()));

    // An answer held straight from thinking keeps the think line. It is reworded from a countdown
    // to listening into the think time left.
    const bool heldInThinking = phase == VoicePhase::held && answer.heldFrom() == VoicePhase::thinking;
    if (phase == VoicePhase::thinking || heldInThinking) {
        const QString lead =
            phase == VoicePhase::thinking ? u"Listening starts in "_s : u"Think time left: "_s;
        // With 12 seconds left while thinking, the label reads "Listening starts in 12 s." and its
        // spoken name "Listening starts in 12 seconds.".
        const int left = answer.thinkRemaining(now);
        setTextAndName(m_think, lead + QString::number(left) + u" s."_s,
                       lead + QString::number(left) + u" seconds."_s);
        m_think->show();
    } else {
        m_think->hide();
    }

    // Integer division: a target of 150 seconds is described as 2 minutes.
    const int minutes = answer.targetSeconds() / 60;
    Widgets::setLabelText(m_expect,
                          answer.overTarget(now)
                              ? u"Past the usual %1 minutes. Finish when you are ready."_s.arg(minutes)
                              : u"Panels usually expect about %1 minutes."_s.arg(minutes));

    m_problem->setVisible(c.problem().has_value());
    Widgets::setLabelText(m_problem, c.problem().value_or(QString()));
    // Comparing the optionals means a problem is announced once when it appears or changes, and
    // not again on later redraws that show the same text.
    if (c.problem() && c.problem() != m_shownProblem)
        Widgets::announce(m_problem);
    m_shownProblem = c.problem();

    const QString transcript = answer.transcript();
    // Only one of the two shows, and neither shows while nothing has been heard.
    m_transcriptBox->setVisible(!transcript.isEmpty() && !m_voiceOnly);
    m_wordsHeard->setVisible(!transcript.isEmpty() && m_voiceOnly);
    Widgets::setLabelText(m_transcript, transcript);
    if (m_voiceOnly && !transcript.isEmpty()) {
        // Built once and reused across redraws. SkipEmptyParts means " two  words " counts 2, not
        // 4.
        static const QRegularExpression space(u"\\s+"_s);
        const qsizetype words = transcript.split(space, Qt::SkipEmptyParts).size();
        Widgets::setLabelText(m_wordsHeard, QString::number(words) + u" words heard"_s);
    }

    // `before` covers the phases in which the answer has not started recording, and `ended` those
    // after it stops.
    const bool before =
        phase == VoicePhase::speakingQuestion || phase == VoicePhase::thinking || phase == VoicePhase::held;
    const bool ended = phase == VoicePhase::finishing || phase == VoicePhase::reviewing;
    m_startNow->setVisible(before);
    // A held answer offers Resume when it was held from thinking or when the controller has no
    // voice. Otherwise it shows Start answering, and replay when a voice exists.
    m_resumeHeld->setVisible(phase == VoicePhase::held &&
                             (answer.heldFrom() == VoicePhase::thinking || !c.voice().has_value()));
    m_pause->setVisible(phase == VoicePhase::thinking || recording);
    m_resume->setVisible(phase == VoicePhase::paused);
    m_finish->setVisible(recording || phase == VoicePhase::paused);
    // Replay needs a voice and disappears once finishing begins.
    m_replay->setVisible(c.voice().has_value() && !ended);

    // Focus moves only on a real phase change after the first draw, and only if it was inside the
    // panel before the buttons were hidden.
    if (m_shownPhase && *m_shownPhase != phase && focusInside) {
        // After this turn of the event loop: the button may only now have become visible, and the
        // click that got here is still being delivered.
        QTimer::singleShot(0, this, [this] {
            if (QPushButton* first = firstAction())
                first->setFocus(Qt::OtherFocusReason);
        });
    }
    // Stored after the focus check, which compares against the previous phase.
    m_shownPhase = phase;
}
