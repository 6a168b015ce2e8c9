#pragma once

// Where the session stands, in the order the gate can move through them.
enum class GateState { loading, signedOut, needsSecondStep, ready };
