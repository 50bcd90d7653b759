#ifndef ORRIN_PKI_KEY_PAIR_H
#define ORRIN_PKI_KEY_PAIR_H

#include "orrin_cipher_key.h"
#include "orrin_subject_public_key_info.h"

namespace orrin {

// A public key as SubjectPublicKeyInfo together with the matching private
// key as a cipher key: what a certificate with its key hands out and a TLS
// server context installs. The pair owns its copy of the public key and
// shares the private key with everyone else holding the pointer. It may be
// read from several threads; the private key's own rules apply to it.
class PkiKeyPair {
public:
    // Copies the public key and shares the private key. An empty private-key
    // pointer raises ErrorCode::ARGUMENT_REQUIRED (no message) and no pair
    // is made; whether the two halves match is not checked.
    PkiKeyPair(const SubjectPublicKeyInfo& publicKey, const CipherKeyPtr& privateKey);
    // Releases the private key, then the public key.
    virtual ~PkiKeyPair();

    const SubjectPublicKeyInfo& getPublicKey() const noexcept { return publicKey; }
    // A new reference to the same key; a pair without one raises
    // ErrorCode::NOT_FOUND "No private key found.".
    CipherKeyPtr getPrivateKey() const;

private:
    // Declared in this order so that the private key goes first.
    SubjectPublicKeyInfo publicKey;
    CipherKeyPtr privateKey;
};

} // namespace orrin

#endif
