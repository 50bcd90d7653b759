#ifndef ORRIN_CRYPTO_SERVICE_SELECTOR_H
#define ORRIN_CRYPTO_SERVICE_SELECTOR_H

#include "orrin_crypto_service_provider.h"
#include "orrin_list.h"

namespace orrin {

// The provider of providers: itself the ordered list of the providers it
// asks (filled with the List operations, empty when constructed). A create
// operation that takes a key asks the key's own factory of the same kind
// first and returns a non-empty answer at once; otherwise it asks the
// providers from first to last and returns the first non-empty answer, or
// empty when none answers. createHasher asks the providers only. An empty
// provider pointer in the list raises ErrorCode::ILLEGAL_STATE "Null pointer
// exception."; errors of the key or a provider pass through and end the
// walk. The get operations are inherited, so they raise NOT_FOUND once,
// after everything has been asked.
//
// No lock: the list is filled before the selector is shared and only read
// afterwards, so any number of threads may ask it at once.
class CryptoServiceSelector : public CryptoServiceProvider, public List<smart_ptr<CryptoServiceProvider> > {
public:
    CryptoServiceSelector() = default;
    ~CryptoServiceSelector() override;

    FilterPtr createEncryptor(const CipherKey& key, const AlgId& alg) override;
    FilterPtr createDecryptor(const CipherKey& key, const AlgId& alg) override;
    AccumulatorPtr createSigner(const CipherKey& key, const AlgId& alg) override;
    AccumulatorPtr createHashedSigner(const CipherKey& key, const AlgId& alg) override;
    VerifierPtr createVerifier(const CipherKey& key, const AlgId& alg) override;
    HasherPtr createKeyedHasher(const CipherKey& key, const AlgId& alg) override;
    HasherPtr createHasher(const AlgId& alg) override;

private:
    // The key's own factory `native`, then `create` of each provider in
    // order: the first non-empty answer, or empty.
    template <class Ptr>
    Ptr askKeyThenProviders(const CipherKey& key, const AlgId& alg, Ptr (CipherKey::*native)(const AlgId&) const,
                            Ptr (CryptoServiceProvider::*create)(const CipherKey&, const AlgId&)) const;
};

} // namespace orrin

#endif
