#include "platform/crypto/CryptoModule.h"

NEMBOR_MODULE_TABLE(crypto, NEMBOR_CRYPTO_ENTRIES)
