#pragma once

#include "core/container/Container.h"
#include "data/VoiceRepository.h"

// The one voice repository: its queue of unsent withdrawals must be shared by every screen.
extern const Provider<VoiceRepository> voiceRepositoryProvider;

// The signed-in user's voice preferences and consents, as loading them gives (withdrawals not yet
// accepted already masked out). Let go with the last screen that shows them.
extern const AsyncProvider<VoiceSettings> voiceSettingsProvider;

// Whether the signed-in user has withdrawals the server has not accepted yet. Let go with the last
// screen that shows it.
extern const AsyncProvider<bool> unsavedWithdrawalProvider;
