/*
 * Builds the voice repository from the backend client, a withdrawal store over the platform's
 * secure store and the platform clock. It then exposes the repository's settings load and its
 * unsaved-withdrawal check as async entries that read it.
 */
#include "data/providers/VoiceProviders.h"

#include "data/SecureWithdrawalStore.h"
#include "data/VoiceRepository.h"
#include "data/providers/CoreProviders.h"
#include "platform/PluginRegistry.h"

const Provider<VoiceRepository> voiceRepositoryProvider{[](Container& c) {
    const auto platform = c.read(platformProvider);
    // With no plugins at all the store is handed a null secure store, so building the repository
    // does not depend on a plugin registry.
    auto store =
        std::make_unique<SecureWithdrawalStore>(platform->plugins ? platform->plugins->secureStore : nullptr);
    return std::make_shared<VoiceRepository>(c.read(backendClientProvider), std::move(store),
                                             *platform->clock);
}};

const AsyncProvider<VoiceSettings> voiceSettingsProvider{
    [](Container& c) { return c.read(voiceRepositoryProvider)->load(); }, EntryLife::whileWatched};

const AsyncProvider<bool> unsavedWithdrawalProvider{
    [](Container& c) { return c.read(voiceRepositoryProvider)->hasUnsavedWithdrawal(); },
    EntryLife::whileWatched};
