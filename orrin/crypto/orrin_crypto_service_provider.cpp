/*
 * Gives the raising counterparts of the provider's create operations. Each get call forwards to
 * the matching create call and raises NOT_FOUND when that returns a null pointer, so callers of
 * get never receive an empty result.
 */
#include "orrin_crypto_service_provider.h"

#include "orrin_system.h"

namespace orrin {

namespace {

// The answer of a create operation, or the service's not-found error.
template <class Ptr>
Ptr requireFound(Ptr answer, const char* message)
{
    // A set pointer is passed back unchanged. The message differs per service so the error names
    // which lookup failed.
    if (answer.isNull())
        ORRIN_RAISE(ErrorCode::NOT_FOUND, message);
    return answer;
}

} // namespace

CryptoServiceProvider::~CryptoServiceProvider() = default;

FilterPtr CryptoServiceProvider::getEncryptor(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createEncryptor(key, alg), "Encryption service is not found.");
}

FilterPtr CryptoServiceProvider::getDecryptor(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createDecryptor(key, alg), "Decryption service is not found.");
}

AccumulatorPtr CryptoServiceProvider::getSigner(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createSigner(key, alg), "Signing service is not found.");
}

AccumulatorPtr CryptoServiceProvider::getHashedSigner(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createHashedSigner(key, alg), "No hashing signing service is not found.");
}

VerifierPtr CryptoServiceProvider::getVerifier(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createVerifier(key, alg), "Verification service is not found.");
}

HasherPtr CryptoServiceProvider::getKeyedHasher(const CipherKey& key, const AlgId& alg)
{
    return requireFound(createKeyedHasher(key, alg), "KeyedHash service is not found.");
}

HasherPtr CryptoServiceProvider::getHasher(const AlgId& alg)
{
    // Hashers take no key, so this is the one lookup made with only an algorithm id.
    return requireFound(createHasher(alg), "Hash service is not found.");
}

} // namespace orrin
