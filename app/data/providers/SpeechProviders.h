#pragma once

#include "core/container/Container.h"

class SpeechInput;
class SpeechOutput;

// Reads questions and samples aloud over the platform synthesiser; one for the whole run.
extern const Provider<SpeechOutput> speechOutputProvider;

// Turns spoken answers into text over the platform recogniser; one for the whole run, never
// re-created (the recogniser keeps its handlers).
extern const Provider<SpeechInput> speechInputProvider;
