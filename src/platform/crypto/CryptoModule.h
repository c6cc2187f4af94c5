#pragma once

// The entries of the signature layer's back-end module, nembor-crypto.so, which holds the code over
// OpenSSL's libcrypto and is loaded the first time a key is read or a file checked
// (platform/core/BackendModule.h).

#include "platform/core/BackendModule.h"
#include "platform/crypto/SignatureCheck.h"

#define NEMBOR_CRYPTO_ENTRIES(X)                                                                             \
    X(keyFromText, &::nembor::Ed25519PublicKey::fromText)                                                    \
    X(keyFromRaw, &::nembor::Ed25519PublicKey::fromRaw)                                                      \
    X(verifyEd25519, &::nembor::verifyEd25519)                                                               \
    X(sha256OfFile, &::nembor::sha256OfFile)                                                                 \
    X(verifySignedFile, &::nembor::verifySignedFile)

NEMBOR_MODULE_ENTRIES(crypto, "crypto", NEMBOR_CRYPTO_ENTRIES)
