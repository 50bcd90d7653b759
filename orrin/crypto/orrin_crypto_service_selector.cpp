/*
 * Picks a service implementation for a key and algorithm. The key is asked first for a native
 * implementation, then each registered provider in list order, and the first non-null answer wins.
 * Every keyed create call shares one template that takes the key's native factory and the
 * provider's factory as member function pointers. An empty pointer comes back when nothing
 * answers.
 */
#include "orrin_crypto_service_selector.h"

namespace orrin {

CryptoServiceSelector::~CryptoServiceSelector() = default;

template <class Ptr>
Ptr CryptoServiceSelector::askKeyThenProviders(const CipherKey& key, const AlgId& alg,
                                               Ptr (CipherKey::*native)(const AlgId&) const,
                                               Ptr (CryptoServiceProvider::*create)(const CipherKey&, const AlgId&)) const
{
    // The key's own implementation takes priority over every provider, including the first in the
    // list.
    Ptr answer = (key.*native)(alg);
    if (!answer.isNull())
        return answer;
    // Read-only iteration: the list is shared by every thread that asks.
    for (const smart_ptr<CryptoServiceProvider>& provider : getPayload()) {
        answer = ((*provider).*create)(key, alg);
        if (!answer.isNull())
            return answer;
    }
    // Returns an empty pointer rather than raising, leaving callers to decide whether that is an
    // error.
    return Ptr();
}

FilterPtr CryptoServiceSelector::createEncryptor(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeEncryptor, &CryptoServiceProvider::createEncryptor);
}

FilterPtr CryptoServiceSelector::createDecryptor(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeDecryptor, &CryptoServiceProvider::createDecryptor);
}

AccumulatorPtr CryptoServiceSelector::createSigner(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeSigner, &CryptoServiceProvider::createSigner);
}

AccumulatorPtr CryptoServiceSelector::createHashedSigner(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeHashedSigner,
                               &CryptoServiceProvider::createHashedSigner);
}

VerifierPtr CryptoServiceSelector::createVerifier(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeVerifier, &CryptoServiceProvider::createVerifier);
}

HasherPtr CryptoServiceSelector::createKeyedHasher(const CipherKey& key, const AlgId& alg)
{
    return askKeyThenProviders(key, alg, &CipherKey::createNativeKeyedHasher,
                               &CryptoServiceProvider::createKeyedHasher);
}

HasherPtr CryptoServiceSelector::createHasher(const AlgId& alg)
{
    // A hasher has no key to ask, so only the providers are consulted, in list order.
    for (const smart_ptr<CryptoServiceProvider>& provider : getPayload()) {
        HasherPtr answer = provider->createHasher(alg);
        if (!answer.isNull())
            return answer;
    }
    return HasherPtr();
}

} // namespace orrin
