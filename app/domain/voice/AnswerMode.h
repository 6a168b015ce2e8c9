#pragma once

#include <QString>

// How the candidate answers, in this order: a typed answer, a spoken answer with the question on
// screen, or a spoken answer to a question that is only heard until the answer is checked.
enum class AnswerMode { type, speak, voiceOnly };

// The stored name: "type", "speak" or "voiceOnly".
QString answerModeName(AnswerMode mode);
// The mode whose stored name equals `name` exactly; anything else reads as `type`, so a name from
// a newer release never locks the candidate out of typing.
AnswerMode answerModeFromName(const QString& name);
