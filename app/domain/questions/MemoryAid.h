#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// One letter of a mnemonic: what it stands for and whether the answer covered it.
struct MemoryLetter {
    QString letter;
    QString cue;
    bool covered = false;
    friend bool operator==(const MemoryLetter&, const MemoryLetter&) = default;
};

// A mnemonic an assessment may carry: one letter per character of the word.
struct MemoryAid {
    QString word;
    QList<MemoryLetter> letters;
    std::optional<QString> basis; // present: an established framework

    // None for a malformed aid (it is then left out); a "basis" that is present and not a text
    // throws ReadError, as it breaks the reading of the assessment that carries it.
    static std::optional<MemoryAid> tryParse(const QJsonValue& value);
    bool everyLetterCovered() const;
    // "Mnemonic S T A R": what a screen reader says for the word.
    QString spokenWord() const;
    friend bool operator==(const MemoryAid&, const MemoryAid&) = default;
};
