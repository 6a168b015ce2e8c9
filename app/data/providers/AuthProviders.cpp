/*
 * Registers container entries that build the authentication repository and the one-time-code
 * repository, each over the shared backend client.
 */
#include "data/providers/AuthProviders.h"

#include "backend/BackendClient.h"
#include "data/AuthRepository.h"
#include "data/VerificationRepository.h"
#include "data/providers/CoreProviders.h"

const Provider<AuthRepository> authRepositoryProvider{
    [](Container& c) { return std::make_shared<AuthRepository>(c.read(backendClientProvider)); }};

const Provider<VerificationRepository> verificationRepositoryProvider{
    [](Container& c) { return std::make_shared<VerificationRepository>(c.read(backendClientProvider)); }};
