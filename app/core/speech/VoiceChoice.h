#pragma once

#include "core/speech/TtsVoice.h"
#include "domain/voice/VoiceTables.h"

#include <QList>
#include <QString>
#include <optional>

// How the interviewer voice is chosen among the installed voices for an accent.

// A voice's quality from the synthesiser's identifier and quality texts (none counts as empty):
// -1 for the robotic engines and the low tiers, 2 for premium, 1 for enhanced, 0 otherwise.
int voiceQuality(const std::optional<QString>& identifier, const std::optional<QString>& quality);

// The reported gender when there is one; otherwise whether the name holds, as a whole word, one of
// the well-known female voice names.
bool isFemaleVoice(const TtsVoice& voice);

// Female voices first, then higher quality; equal voices keep their order.
QList<TtsVoice> ranked(const QList<TtsVoice>& voices);

// The best offline voice for the accent: by name hint first (a Scottish voice is often plain
// en-GB), then by the accent's locales in order of preference. None when nothing fits.
std::optional<TtsVoice> pickVoice(const Accent& accent, const QList<TtsVoice>& voices);

// The accents, in table order, that pickVoice finds a voice for.
QList<Accent> availableAccents(const QList<TtsVoice>& voices);
