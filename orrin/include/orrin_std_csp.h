#ifndef ORRIN_STD_CSP_H
#define ORRIN_STD_CSP_H

#include "orrin_crypto_service_provider.h"
#include "orrin_noncopyable.h"

namespace orrin {

// The library's built-in provider, the one provider of the process selector:
// it builds processing objects from the library's own algorithms. It has no
// state; every call builds new objects, so one instance serves all threads.
//
// Served so far:
// - createHasher: MD2, MD5, SHA-1 and SHA-224/256/384/512 by the
//   identifier's number; any other number (MD4 included) answers empty.
// - createKeyedHasher: HMAC with SHA-1 (both HMAC-SHA1 identifiers; their
//   parameters are not looked at) over the exported bytes of an exportable
//   symmetric key; any other identifier or key answers empty.
// The cipher and signature services answer empty.
class StdCsp : public CryptoServiceProvider, private noncopyable {
public:
    StdCsp() = default;
    ~StdCsp() override;

    FilterPtr createEncryptor(const CipherKey& key, const AlgId& alg) override;
    FilterPtr createDecryptor(const CipherKey& key, const AlgId& alg) override;
    AccumulatorPtr createSigner(const CipherKey& key, const AlgId& alg) override;
    AccumulatorPtr createHashedSigner(const CipherKey& key, const AlgId& alg) override;
    VerifierPtr createVerifier(const CipherKey& key, const AlgId& alg) override;
    HasherPtr createKeyedHasher(const CipherKey& key, const AlgId& alg) override;
    HasherPtr createHasher(const AlgId& alg) override;
};

} // namespace orrin

#endif
