#ifndef ORRIN_INCAPABLE_CIPHER_KEY_H
#define ORRIN_INCAPABLE_CIPHER_KEY_H

#include "orrin_cipher_key.h"

namespace orrin {

// Base of the library's key classes: a key without processing objects of
// its own. Its native factories answer empty, so every request goes to the
// providers of the process selector (Xsystem::getCryptoServiceSelector).
// The description of the key (type, export, printing) is left to the
// derived class.
class IncapableCipherKey : public CipherKey {
public:
    // All empty.
    FilterPtr createNativeEncryptor(const AlgId& alg) const override;
    FilterPtr createNativeDecryptor(const AlgId& alg) const override;
    AccumulatorPtr createNativeSigner(const AlgId& alg) const override;
    AccumulatorPtr createNativeHashedSigner(const AlgId& alg) const override;
    VerifierPtr createNativeVerifier(const AlgId& alg) const override;
    HasherPtr createNativeKeyedHasher(const AlgId& alg) const override;

    // The process selector's operation of the same name with this key; an
    // empty process selector raises ErrorCode::ILLEGAL_STATE "Null pointer
    // exception.".
    FilterPtr getEncryptor(const AlgId& alg) const override;
    FilterPtr createEncryptor(const AlgId& alg) const override;
    FilterPtr getDecryptor(const AlgId& alg) const override;
    FilterPtr createDecryptor(const AlgId& alg) const override;
    AccumulatorPtr getSigner(const AlgId& alg) const override;
    AccumulatorPtr createSigner(const AlgId& alg) const override;
    AccumulatorPtr getHashedSigner(const AlgId& alg) const override;
    AccumulatorPtr createHashedSigner(const AlgId& alg) const override;
    VerifierPtr getVerifier(const AlgId& alg) const override;
    VerifierPtr createVerifier(const AlgId& alg) const override;
    HasherPtr getKeyedHasher(const AlgId& alg) const override;
    HasherPtr createKeyedHasher(const AlgId& alg) const override;
};

} // namespace orrin

#endif
