#ifndef ORRIN_OPENSSL_ENGINE_H
#define ORRIN_OPENSSL_ENGINE_H

#include "orrin_cipher_key.h"
#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_pki_key_pair.h"

#include <openssl/dsa.h>
#include <openssl/engine.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace orrin {

// The OpenSSL ENGINE "orrin::OpensslEngine" whose RSA and DSA methods hand
// every private-key operation (RSA signature, private encryption, private
// decryption, DSA signature) to the CipherKey bound to the OpenSSL key
// object, and leave the public-key operations to OpenSSL. Only key objects
// made through it use its methods: it is OpenSSL's default for no algorithm.
//
// A key object made here carries a heap-allocated binding to the private
// key: an RsaKeyBinding under OpensslSystem::g_rsaKeyIndex, a CipherKeyPtr
// under g_dsaKeyIndex; the method's finish function deletes it when OpenSSL
// frees the object. The callbacks take their own references under the
// process lock and work outside it, so keys may serve several threads at
// once.
class OpensslEngine {
public:
    static constexpr const char* ENGINE_ID = "orrin::OpensslEngine";
    static constexpr const char* ENGINE_NAME = "orrin::OpensslEngine";

    // The binding of an engine RSA object. The raw private operations
    // (private encryption, and decryption when the key offers no decryptor)
    // need the private key itself: it is decoded from the key's export on
    // the first of them, under the process lock, and kept here for the
    // object's life, so a key is exported once however many operations
    // run. Its private values are secure and wiped with their last holder,
    // which is this binding once the operations using it have ended.
    struct RsaKeyBinding {
        explicit RsaKeyBinding(const CipherKeyPtr& bound) : key(bound) {}

        CipherKeyPtr key;
        Pkcs1RsaPrivateKey privateKey;
        bool decoded = false;
    };

    // Builds the two methods; a failed allocation raises
    // ErrorCode::OUT_OF_MEMORY (no message).
    OpensslEngine();
    virtual ~OpensslEngine();
    OpensslEngine(const OpensslEngine&) = delete;
    OpensslEngine& operator=(const OpensslEngine&) = delete;

    // Creates, configures, initialises and adds the process's engine (called
    // once by OpensslSystem::initialize) and returns it with one functional
    // reference, which the caller gives back with ENGINE_finish when the
    // process ends; until then it is found by ENGINE_ID.
    // Failures raise ("Failed at ENGINE_new." and the like) after freeing
    // the ENGINE.
    static ENGINE* registerEngine();

    // A new RSA (DSA) object of the engine with the public parts given and
    // a binding to the private key; owned by the caller. Failures raise
    // after freeing what was made ("Failed at RSA_new_method.",
    // "Failed at RSA_set0_key().", ...).
    static RSA* makeRsaKey(ENGINE* engine, CipherKeyPtr key, const Pkcs1RsaPublicKey& publicKey);
    static DSA* makeDsaKey(ENGINE* engine, CipherKeyPtr key, const DsaSubjectPublicKeyInfo& publicKey);

    // A new engine-backed EVP_PKEY for an RSA or DSA key pair, owned by the
    // caller (EVP_PKEY_free). Without the engine raises ErrorCode::NOT_FOUND
    // "No orrin::OpensslEngine engine found."; another key type raises
    // ErrorCode::UNSUPPORTED "Unsupported key algorithm: %u.".
    static EVP_PKEY* makeEvpPkey(PkiKeyPair pair);

    // ENGINE callbacks: init and destroy do nothing; finish releases the
    // engine object stored in the ENGINE. All return 1.
    static int initEngine(ENGINE* engine);
    static int destroyEngine(ENGINE* engine);
    static int finishEngine(ENGINE* engine);

    // Method callbacks with OpenSSL's signatures. They never raise: a
    // failure is recorded in the process log and answered with -1 (null
    // for the DSA signature).
    static int encryptWithRsaPrivateKey(int length, const unsigned char* in, unsigned char* out, RSA* rsa,
                                        int padding);
    static int decryptWithRsaPrivateKey(int length, const unsigned char* in, unsigned char* out, RSA* rsa,
                                        int padding);
    static int signWithRsaPrivateKey(int type, const unsigned char* digest, unsigned int digestLength,
                                     unsigned char* signature, unsigned int* signatureLength, const RSA* rsa);
    static DSA_SIG* signWithDsaPrivateKey(const unsigned char* digest, int digestLength, DSA* dsa);
    // Drop the key binding when OpenSSL frees the key object; return 1.
    static int finishRsaKey(RSA* rsa);
    static int finishDsaKey(DSA* dsa);

private:
    RSA_METHOD* rsaMethod;
    DSA_METHOD* dsaMethod;
};

} // namespace orrin

#endif
