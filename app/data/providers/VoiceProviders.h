#pragma once

#include "core/container/Container.h"

class VoiceRepository;

// The one voice repository: its queue of unsent withdrawals must be shared by every screen.
extern const Provider<VoiceRepository> voiceRepositoryProvider;
