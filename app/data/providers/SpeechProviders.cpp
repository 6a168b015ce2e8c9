/*
 * Builds the speech output and input services over the platform's plugins and clock, both read
 * from platformProvider.
 */
#include "data/providers/SpeechProviders.h"

#include "core/speech/PluginSpeechInput.h"
#include "core/speech/PluginSpeechOutput.h"
#include "data/providers/CoreProviders.h"
#include "platform/PluginRegistry.h"

const Provider<SpeechOutput> speechOutputProvider{[](Container& c) -> std::shared_ptr<SpeechOutput> {
    const auto platform = c.read(platformProvider);
    // The plugin, its synthesiser and the clock are dereferenced here, so the platform must supply
    // all three before this provider is first read.
    return std::make_shared<PluginSpeechOutput>(*platform->plugins->speechOutput, *platform->clock);
}};

const Provider<SpeechInput> speechInputProvider{[](Container& c) -> std::shared_ptr<SpeechInput> {
    const auto platform = c.read(platformProvider);
    return std::make_shared<PluginSpeechInput>(*platform->plugins->speechRecogniser, *platform->clock);
}};
