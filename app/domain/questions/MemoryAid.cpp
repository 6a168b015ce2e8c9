#include "domain/questions/MemoryAid.h"

#include "domain/common/JsonRead.h"

#include <QJsonArray>
#include <QJsonObject>

std::optional<MemoryAid> MemoryAid::tryParse(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue word = object.value(QStringLiteral("word"));
    const QJsonValue letters = object.value(QStringLiteral("letters"));
    if (!word.isString() || !letters.isArray())
        return std::nullopt;
    MemoryAid aid;
    aid.word = word.toString();
    const QJsonArray elements = letters.toArray();
    if (elements.isEmpty() || elements.size() != aid.word.size())
        return std::nullopt;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QJsonObject element = elements.at(i).toObject();
        const QJsonValue cue = element.value(QStringLiteral("cue"));
        if (!elements.at(i).isObject() || !cue.isString())
            return std::nullopt;
        const QJsonValue covered = element.value(QStringLiteral("covered"));
        aid.letters << MemoryLetter{QString(aid.word.at(i)), cue.toString(),
                                    covered.isBool() && covered.toBool()};
    }
    aid.basis = JsonRead::optionalText(object, QStringLiteral("basis"));
    return aid;
}

bool MemoryAid::everyLetterCovered() const {
    for (const MemoryLetter& letter : letters)
        if (!letter.covered)
            return false;
    return true;
}

QString MemoryAid::spokenWord() const {
    QStringList characters;
    for (const QChar c : word)
        characters << QString(c);
    return QStringLiteral("Mnemonic ") + characters.join(QLatin1Char(' '));
}
