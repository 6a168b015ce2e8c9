#pragma once

#include "core/container/Container.h"

class SpeechOutput;

// Reads questions and samples aloud over the platform synthesiser; one for the whole run.
extern const Provider<SpeechOutput> speechOutputProvider;
