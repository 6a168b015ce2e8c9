/*
 * Declares the container entries for the authentication and verification repositories.
 */
#pragma once

#include "core/container/Container.h"

class AuthRepository;
class VerificationRepository;

extern const Provider<AuthRepository> authRepositoryProvider;
extern const Provider<VerificationRepository> verificationRepositoryProvider;
