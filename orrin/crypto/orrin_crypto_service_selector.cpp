#include "orrin_crypto_service_selector.h"

namespace orrin {

CryptoServiceSelector::~CryptoServiceSelector() = default;

template <class Ptr, class Ask>
Ptr CryptoServiceSelector::askProviders(Ask ask) const
{
    // Read-only iteration: the list is shared by every thread that asks.
    for (const smart_ptr<CryptoServiceProvider>& provider : getPayload()) {
        Ptr answer = ask(*provider);
        if (!answer.isNull())
            return answer;
    }
    return Ptr();
}

FilterPtr CryptoServiceSelector::createEncryptor(const CipherKey& key, const AlgId& alg)
{
    FilterPtr native = key.createNativeEncryptor(alg);
    if (!native.isNull())
        return native;
    return askProviders<FilterPtr>([&](CryptoServiceProvider& p) { return p.createEncryptor(key, alg); });
}

FilterPtr CryptoServiceSelector::createDecryptor(const CipherKey& key, const AlgId& alg)
{
    FilterPtr native = key.createNativeDecryptor(alg);
    if (!native.isNull())
        return native;
    return askProviders<FilterPtr>([&](CryptoServiceProvider& p) { return p.createDecryptor(key, alg); });
}

AccumulatorPtr CryptoServiceSelector::createSigner(const CipherKey& key, const AlgId& alg)
{
    AccumulatorPtr native = key.createNativeSigner(alg);
    if (!native.isNull())
        return native;
    return askProviders<AccumulatorPtr>([&](CryptoServiceProvider& p) { return p.createSigner(key, alg); });
}

AccumulatorPtr CryptoServiceSelector::createHashedSigner(const CipherKey& key, const AlgId& alg)
{
    AccumulatorPtr native = key.createNativeHashedSigner(alg);
    if (!native.isNull())
        return native;
    return askProviders<AccumulatorPtr>([&](CryptoServiceProvider& p) { return p.createHashedSigner(key, alg); });
}

VerifierPtr CryptoServiceSelector::createVerifier(const CipherKey& key, const AlgId& alg)
{
    VerifierPtr native = key.createNativeVerifier(alg);
    if (!native.isNull())
        return native;
    return askProviders<VerifierPtr>([&](CryptoServiceProvider& p) { return p.createVerifier(key, alg); });
}

HasherPtr CryptoServiceSelector::createKeyedHasher(const CipherKey& key, const AlgId& alg)
{
    HasherPtr native = key.createNativeKeyedHasher(alg);
    if (!native.isNull())
        return native;
    return askProviders<HasherPtr>([&](CryptoServiceProvider& p) { return p.createKeyedHasher(key, alg); });
}

HasherPtr CryptoServiceSelector::createHasher(const AlgId& alg)
{
    return askProviders<HasherPtr>([&](CryptoServiceProvider& p) { return p.createHasher(alg); });
}

} // namespace orrin
