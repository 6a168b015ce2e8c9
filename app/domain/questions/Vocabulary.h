#pragma once

#include <QList>
#include <QString>
#include <utility>

// The bank's fixed vocabulary: pathways, formats, difficulties and emphases, with their labels.
namespace Vocabulary {

// The four known pathways, code and label, in display order.
const QList<std::pair<QString, QString>>& pathwayLabels();
bool isKnownPathway(const QString& code);
// The pathway's label, or the code itself when it is not one of the four.
QString pathwayLabel(const QString& code);

// The four formats, code and label, in the order of the format filter.
const QList<std::pair<QString, QString>>& formatLabels();
// The format's label, or the code itself when it is not one of the four.
QString formatLabel(const QString& code);

// 1 "Foundation", 2 "Standard", 3 "Demanding", anything else "Hardest".
QString difficultyLabel(int difficulty);
// 3 "Core", 2 "Often asked", 1 "Sometimes asked", anything else "Rarely asked".
QString emphasisLabel(int emphasis);

} // namespace Vocabulary
