#ifndef ORRIN_STD_CSP_H
#define ORRIN_STD_CSP_H

#include "orrin_cbc_block_operation.h"
#include "orrin_crypto_service_provider.h"
#include "orrin_noncopyable.h"
#include "orrin_stream_cipher.h"

namespace orrin {

// The library's built-in provider, the one provider of the process selector:
// it builds processing objects from the library's own algorithms. It has no
// state; every call builds new objects, which hold their own copy of the key
// material, so one instance serves all threads.
//
// The create operations answer empty (never raise) for an identifier they do
// not serve and for a key that cannot be exported:
// - createHasher: MD2, MD5, SHA-1 and SHA-224/256/384/512 by the
//   identifier's number; any other number (MD4 included) answers empty.
// - createKeyedHasher: HMAC with SHA-1 (both HMAC-SHA1 identifiers; their
//   parameters are not looked at) over the exported bytes of an exportable
//   symmetric key; any other identifier or key answers empty.
// - createSigner, createHashedSigner, createVerifier: the identifier picks
//   the builder below: the RSA signature identifiers (MD2 to SHA-512 with
//   RSA, OIW SHA-1 with RSA) the RSA builders, AlgId::DSA_WITH_SHA1 the DSA
//   builders, AlgId::DH_POP the proof-of-possession builders; the MD5 and
//   SHA-1 pair (AlgId::MD5_SHA1) only createRsaHashedSigner.
// Once an identifier picks a builder, the builder's errors (a key of
// another kind, bad parameters, malformed key material) reach the caller.
// - createEncryptor, createDecryptor: for an exportable key, by the
//   identifier's number: DES-CBC, DES-EDE3-CBC, RC2-CBC, RC5-CBC and the
//   three AES-CBC identifiers a CbcBlockEncryptor or CbcBlockDecryptor (RFC
//   1423 padding) over the cipher builder below; for DES, triple DES and
//   AES the key must then have the length the identifier names (AES-CBC-256:
//   32 bytes), else ErrorCode::INVALID_ARGUMENT "Symmetric key length does
//   not fit %s. required = %d, specified = %d." with the identifier's name,
//   the required and the key's bits; RC4 a StreamEncryptor or
//   StreamDecryptor; RSA (parameters not looked at) the public encryptor or
//   the private decryptor, PKCS#1 v1.5; the six PKCS#12 password-based
//   identifiers take the exported key bytes as the password, derive the
//   applied cipher and its key (Pkcs12Util::deriveCipherSpec) and ask the
//   process selector for that cipher's filter, returning its answer as it
//   is (empty included; no selector raises ErrorCode::ILLEGAL_STATE "Null
//   pointer exception."). ECB, OFB and CFB modes, RC5-CBC-Pad, PBES1,
//   PBES2 and every other identifier answer empty.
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

    // The builders never answer empty: they return a configured object or
    // raise, in this order of checks:
    // 1. a key of another type raises ErrorCode::INVALID_ARGUMENT "Cipher key
    //    is not RSA private key." ("... RSA public key.", "... DSA private
    //    key.", "... DSA public key.", "... Diffie-Hellman private key.",
    //    "... Diffie-Hellman public key.": the signers take the private key
    //    of their family, the verifiers the public key);
    // 2. an identifier outside the builder's set raises
    //    ErrorCode::UNSUPPORTED_METHOD "Unsupported signature algorithm.";
    //    the RSA builders also refuse parameters other than absent or NULL
    //    with the error of the algorithm's parameter class
    //    (ErrorCode::MALFORMED_DATA), for AlgId::MD5_SHA1 with
    //    AlgId::toAlgId's ErrorCode::INVALID_ARGUMENT; the DSA and
    //    proof-of-possession builders do not look at the parameters;
    // 3. the exported key is decoded (PKCS#8 for a private key,
    //    SubjectPublicKeyInfo for a public key) into its family's typed
    //    view; decoding errors and a foreign key algorithm pass through.

    // An RsaSigner for an RSA signature identifier and an RSA private key.
    static AccumulatorPtr createRsaSigner(const CipherKey& key, const AlgId& alg);
    // An RsaHashedSigner for an RSA signature identifier or AlgId::MD5_SHA1
    // and an RSA private key.
    static AccumulatorPtr createRsaHashedSigner(const CipherKey& key, const AlgId& alg);
    // An RsaVerifier for an RSA signature identifier and an RSA public key.
    static VerifierPtr createRsaVerifier(const CipherKey& key, const AlgId& alg);

    // A DsaSigner, DsaHashedSigner or DsaVerifier for AlgId::DSA_WITH_SHA1
    // and a DSA private (signers) or public (verifier) key.
    static AccumulatorPtr createDsaSigner(const CipherKey& key, const AlgId& alg);
    static AccumulatorPtr createDsaHashedSigner(const CipherKey& key, const AlgId& alg);
    static VerifierPtr createDsaVerifier(const CipherKey& key, const AlgId& alg);

    // A DhPopSigner, DhPopHashedSigner or DhPopVerifier for AlgId::DH_POP
    // and an X9.42 Diffie-Hellman private (signers) or public (verifier)
    // key.
    static AccumulatorPtr createDhPopSigner(const CipherKey& key, const AlgId& alg);
    static AccumulatorPtr createDhPopHashedSigner(const CipherKey& key, const AlgId& alg);
    static VerifierPtr createDhPopVerifier(const CipherKey& key, const AlgId& alg);

    // The cipher builders take the key and the identifier's parameter DER
    // and never answer empty. A symmetric builder raises
    // ErrorCode::INVALID_ARGUMENT "Cipher key is not symmetric key." for a
    // key of another type, then decodes the parameters with the cipher's
    // class (its ErrorCode::MALFORMED_DATA passes through), exports the key
    // and keys the cipher (the cipher's key and size errors pass through).
    // A block-cipher builder returns a chaining operation with the cipher
    // and the parameters' IV set, for either direction.

    // DES with AlgIdParamsDesCbc (8-byte IV).
    static CbcBlockOperationPtr createDesCbcBlockCipher(const CipherKey& key, const Bytes& params);
    // Three-key triple DES with AlgIdParamsDesEdeCbc (8-byte IV).
    static CbcBlockOperationPtr createDesEdeCbcBlockCipher(const CipherKey& key, const Bytes& params);
    // RC2 with AlgIdParamsRc2Cbc; the key must have exactly the parameters'
    // effective bits, else ErrorCode::INVALID_ARGUMENT "RC2 symmetric key
    // length too long. required = %d, specified = %d." (or "... too
    // short. ...") with the required and the key's bits.
    static CbcBlockOperationPtr createRc2CbcBlockCipher(const CipherKey& key, const Bytes& params);
    // RC5 with AlgIdParamsRc5Cbc's rounds and block size.
    static CbcBlockOperationPtr createRc5CbcBlockCipher(const CipherKey& key, const Bytes& params);
    // AES with AlgIdParamsIv: the key size is the key's own (16, 24 or 32
    // bytes; the identifier's size is held to by createEncryptor and
    // createDecryptor), the block size the IV's length (16, or 24 or 32 for
    // the wider Rijndael blocks).
    static CbcBlockOperationPtr createAesCbcBlockCipher(const CipherKey& key, const Bytes& params);
    // RC4 with AlgIdParamsRc4 (NULL or absent).
    static StreamCipherPtr createArc4StreamCipher(const CipherKey& key, const Bytes& params);

    // RSA with PKCS#1 v1.5 padding over an AccumulatorFilter, which runs
    // the one block at finish; the parameters are not looked at. A key of
    // another type raises ErrorCode::INVALID_ARGUMENT "Cipher key is not RSA
    // public key." (encryptor) or "Cipher key is not RSA private key."
    // (decryptor); decoding errors of the exported key pass through.
    static FilterPtr createRsaPublicEncryptor(const CipherKey& key, const Bytes& params);
    static FilterPtr createRsaPrivateDecryptor(const CipherKey& key, const Bytes& params);
};

} // namespace orrin

#endif
