#pragma once

#include "components/voice/OnDeviceModels.h"
#include "domain/voice/SpeechEngine.h"

#include <QString>
#include <optional>

// The texts of the voice sheets that depend on values, kept apart so they can be checked alone.
namespace VoiceText {

// What a one-off model download costs, as every download text says it.
QString downloadSize(); // "about 60 MB"

// "Normal" near 1.0, otherwise the rate with one decimal and "×".
QString speedLabel(double rate);
// What a screen reader says for the speed: "Normal" or the rate with one decimal and " times".
QString speedSpoken(double rate);

// The "About voice practice" text for the engine (none when speech input is unavailable), the
// chosen country key, the model that country listens with, and whether on-device statuses exist.
QString aboutVoicePractice(const std::optional<SpeechEngine>& engine, const QString& countryKey,
                           const QString& modelTag, bool hasStatuses);

// The paragraph explaining what a cloud engine's provider receives; `offerShown` when the sheet
// also offers to download an on-device model. Empty for an engine without a provider.
QString cloudText(const SpeechEngine& engine, bool offerShown);
// The cloud box's text: "I agree to <provider> turning my speech into text".
QString cloudTick(const SpeechEngine& engine);

// A country menu entry: the country's name (the key for an unknown key), with ", on this
// computer" when `onComputer`.
QString countryItem(const QString& key, bool onComputer);

} // namespace VoiceText
