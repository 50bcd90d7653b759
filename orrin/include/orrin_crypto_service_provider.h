#ifndef ORRIN_CRYPTO_SERVICE_PROVIDER_H
#define ORRIN_CRYPTO_SERVICE_PROVIDER_H

#include "orrin_cipher_key.h"

namespace orrin {

class AlgId;

// A maker of processing objects: given a cipher key and an algorithm
// identifier, a create operation builds a new, ready-to-configure object
// that belongs to the caller, or answers an empty pointer when this provider
// does not offer the combination (it never raises for that). Errors such as
// a key of the wrong kind or malformed parameters are raised.
//
// The get operations are the create operations that refuse an empty answer:
// they raise ErrorCode::NOT_FOUND with the service's message instead.
// Providers keep no per-call state, so one provider serves all threads.
class CryptoServiceProvider {
public:
    virtual ~CryptoServiceProvider();

    // A Filter that streams plaintext in and ciphertext out.
    virtual FilterPtr createEncryptor(const CipherKey& key, const AlgId& alg) = 0;
    // A Filter that streams ciphertext in and plaintext out.
    virtual FilterPtr createDecryptor(const CipherKey& key, const AlgId& alg) = 0;
    // An Accumulator fed the data; finish() gives the signature.
    virtual AccumulatorPtr createSigner(const CipherKey& key, const AlgId& alg) = 0;
    // An Accumulator fed a ready digest; finish() gives the signature.
    virtual AccumulatorPtr createHashedSigner(const CipherKey& key, const AlgId& alg) = 0;
    // A Verifier fed the signed data, then asked about a signature.
    virtual VerifierPtr createVerifier(const CipherKey& key, const AlgId& alg) = 0;
    // A Hasher whose finish() gives the message authentication code.
    virtual HasherPtr createKeyedHasher(const CipherKey& key, const AlgId& alg) = 0;
    // A Hasher whose finish() gives the digest; no key is involved.
    virtual HasherPtr createHasher(const AlgId& alg) = 0;

    // The create operation of the same service; an empty answer raises
    // ErrorCode::NOT_FOUND with, in order: "Encryption service is not
    // found.", "Decryption service is not found.", "Signing service is not
    // found.", "No hashing signing service is not found.", "Verification
    // service is not found.", "KeyedHash service is not found.", "Hash
    // service is not found.".
    virtual FilterPtr getEncryptor(const CipherKey& key, const AlgId& alg);
    virtual FilterPtr getDecryptor(const CipherKey& key, const AlgId& alg);
    virtual AccumulatorPtr getSigner(const CipherKey& key, const AlgId& alg);
    virtual AccumulatorPtr getHashedSigner(const CipherKey& key, const AlgId& alg);
    virtual VerifierPtr getVerifier(const CipherKey& key, const AlgId& alg);
    virtual HasherPtr getKeyedHasher(const CipherKey& key, const AlgId& alg);
    virtual HasherPtr getHasher(const AlgId& alg);
};

typedef smart_ptr<CryptoServiceProvider> CryptoServiceProviderPtr;

} // namespace orrin

#endif
