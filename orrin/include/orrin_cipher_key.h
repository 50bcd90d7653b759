#ifndef ORRIN_CIPHER_KEY_H
#define ORRIN_CIPHER_KEY_H

#include "orrin_accumulator.h"
#include "orrin_bytes.h"
#include "orrin_filter.h"
#include "orrin_hasher.h"
#include "orrin_printing_tree_node.h"
#include "orrin_smart_ptr.h"
#include "orrin_verifier.h"

#include <cstdint>

namespace orrin {

class AlgId;
class CipherKey;
class SubjectPublicKeyInfo;

typedef smart_ptr<CipherKey> CipherKeyPtr;

// The abstract key object: a symmetric key or the private half of an RSA,
// DSA or Diffie-Hellman key pair. Besides describing itself, a key is where
// every cryptographic operation starts: asked for an encryptor, signer,
// verifier, ... with an algorithm identifier, it goes to the process crypto
// service selector, which asks the key's own factories (createNative...)
// first and then its providers in order.
//
// Key objects are immutable once their setters have run and are shared
// between threads: every operation may be called from several threads at
// once (one TLS server key serves all conversations of the process).
class CipherKey {
public:
    // The kind of key, the value of getKeyType.
    enum TYPE : uint32_t {
        SYMMETRIC = 0,
        RSA_PRIVATE = 1,
        RSA_PUBLIC = 2,
        DSA_PRIVATE = 3,
        DSA_PUBLIC = 4,
        DH_PRIVATE = 5,
        DH_PUBLIC = 6,
    };

    // The text a printing tree shows in place of a secret value.
    static constexpr const char* HIDDEN_VALUE = "(not shown)";

    virtual ~CipherKey();

    virtual TYPE getKeyType() const = 0;
    // Whether exportKey may be used.
    virtual bool isExportable() const = 0;
    // Key properties nothing reads; every key class answers true.
    virtual bool hasFlagA() const = 0;
    virtual bool hasFlagB() const = 0;
    // The key material: the PKCS#8 DER of a private key, the raw bytes of a
    // symmetric key; both come back in wiped (secure) storage.
    virtual Bytes exportKey() const = 0;
    // A new key object holding a copy of this one.
    virtual CipherKeyPtr clone() const = 0;
    // The same as clone.
    virtual CipherKeyPtr duplicate() const = 0;
    // Key identifier of the public half (SHA-1 of the public key bits).
    virtual Bytes getPublicKeyId() const = 0;
    // Whether the public-key information is that of this key.
    virtual bool matchesPublicKey(const SubjectPublicKeyInfo& spki) const = 0;
    // A printable tree describing the key; secret values show as
    // HIDDEN_VALUE.
    virtual PrintingTreeNodePtr makePrinting() const = 0;

    // The key's own processing objects; an empty pointer when the key has
    // none for the algorithm, which sends the selector to its providers.
    virtual FilterPtr createNativeEncryptor(const AlgId& alg) const = 0;
    virtual FilterPtr createNativeDecryptor(const AlgId& alg) const = 0;
    virtual AccumulatorPtr createNativeSigner(const AlgId& alg) const = 0;
    virtual AccumulatorPtr createNativeHashedSigner(const AlgId& alg) const = 0;
    virtual VerifierPtr createNativeVerifier(const AlgId& alg) const = 0;
    virtual HasherPtr createNativeKeyedHasher(const AlgId& alg) const = 0;

    // The process selector's operation of the same name with this key. The
    // get forms raise ErrorCode::NOT_FOUND with the service's message when
    // nothing serves the request; the create forms then answer empty.
    // Errors of the provider that answers pass through.
    virtual FilterPtr getEncryptor(const AlgId& alg) const = 0;
    virtual FilterPtr createEncryptor(const AlgId& alg) const = 0;
    virtual FilterPtr getDecryptor(const AlgId& alg) const = 0;
    virtual FilterPtr createDecryptor(const AlgId& alg) const = 0;
    virtual AccumulatorPtr getSigner(const AlgId& alg) const = 0;
    virtual AccumulatorPtr createSigner(const AlgId& alg) const = 0;
    virtual AccumulatorPtr getHashedSigner(const AlgId& alg) const = 0;
    virtual AccumulatorPtr createHashedSigner(const AlgId& alg) const = 0;
    virtual VerifierPtr getVerifier(const AlgId& alg) const = 0;
    virtual VerifierPtr createVerifier(const AlgId& alg) const = 0;
    virtual HasherPtr getKeyedHasher(const AlgId& alg) const = 0;
    virtual HasherPtr createKeyedHasher(const AlgId& alg) const = 0;
};

} // namespace orrin

#endif
