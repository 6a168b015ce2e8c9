#include "domain/voice/AnswerMode.h"

QString answerModeName(AnswerMode mode) {
    switch (mode) {
    case AnswerMode::speak:
        return QStringLiteral("speak");
    case AnswerMode::voiceOnly:
        return QStringLiteral("voiceOnly");
    case AnswerMode::type:
        break;
    }
    return QStringLiteral("type");
}

AnswerMode answerModeFromName(const QString& name) {
    for (const AnswerMode mode : {AnswerMode::type, AnswerMode::speak, AnswerMode::voiceOnly})
        if (answerModeName(mode) == name)
            return mode;
    return AnswerMode::type;
}
