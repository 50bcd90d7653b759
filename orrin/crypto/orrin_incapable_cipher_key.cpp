/*
 * A cipher key that builds no operations itself: each createNative factory returns an empty
 * pointer. Every get or create request for an encryptor, decryptor, signer, hashed signer,
 * verifier or keyed hasher is passed, together with the key itself, to the process-wide crypto
 * service selector. The selector decides which implementation serves the key. The key object only
 * identifies itself and the algorithm.
 */
#include "orrin_incapable_cipher_key.h"

#include "orrin_crypto_service_selector.h"
#include "orrin_xsystem.h"

namespace orrin {

// The selector pointer raises "Null pointer exception." when a key is used
// before static initialisation has made it.

FilterPtr IncapableCipherKey::createNativeEncryptor(const AlgId&) const { return FilterPtr(); }
// An empty pointer is returned whatever AlgId is asked for; no argument is inspected.
FilterPtr IncapableCipherKey::createNativeDecryptor(const AlgId&) const { return FilterPtr(); }
AccumulatorPtr IncapableCipherKey::createNativeSigner(const AlgId&) const { return AccumulatorPtr(); }
AccumulatorPtr IncapableCipherKey::createNativeHashedSigner(const AlgId&) const { return AccumulatorPtr(); }
VerifierPtr IncapableCipherKey::createNativeVerifier(const AlgId&) const { return VerifierPtr(); }
HasherPtr IncapableCipherKey::createNativeKeyedHasher(const AlgId&) const { return HasherPtr(); }

// Each get and create call maps one to one onto the selector method of the same name; how get
// differs from create is left to the selector.
FilterPtr IncapableCipherKey::getEncryptor(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getEncryptor(*this, alg);
}

FilterPtr IncapableCipherKey::createEncryptor(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createEncryptor(*this, alg);
}

FilterPtr IncapableCipherKey::getDecryptor(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getDecryptor(*this, alg);
}

FilterPtr IncapableCipherKey::createDecryptor(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createDecryptor(*this, alg);
}

AccumulatorPtr IncapableCipherKey::getSigner(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getSigner(*this, alg);
}

AccumulatorPtr IncapableCipherKey::createSigner(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createSigner(*this, alg);
}

AccumulatorPtr IncapableCipherKey::getHashedSigner(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getHashedSigner(*this, alg);
}

AccumulatorPtr IncapableCipherKey::createHashedSigner(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createHashedSigner(*this, alg);
}

VerifierPtr IncapableCipherKey::getVerifier(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getVerifier(*this, alg);
}

VerifierPtr IncapableCipherKey::createVerifier(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createVerifier(*this, alg);
}

HasherPtr IncapableCipherKey::getKeyedHasher(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->getKeyedHasher(*this, alg);
}

HasherPtr IncapableCipherKey::createKeyedHasher(const AlgId& alg) const
{
    return Xsystem::getCryptoServiceSelector()->createKeyedHasher(*this, alg);
}

} // namespace orrin
