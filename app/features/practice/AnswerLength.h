#pragma once

#include <QString>

// The words of an answer: its trimmed text split on runs of white space.
int answerWordCount(const QString& text);

// The line under the answer field: how many words, and about how long they take to say at 140
// words a minute; with no words yet, how long to aim for.
QString answerLengthLine(const QString& text, int targetSeconds);
