#include "orrin_std_csp.h"

#include "orrin_alg_id.h"
#include "orrin_alg_id_params_md2_with_rsa.h"
#include "orrin_alg_id_params_md5_with_rsa.h"
#include "orrin_alg_id_params_sha1_with_rsa.h"
#include "orrin_alg_id_params_sha224_with_rsa.h"
#include "orrin_alg_id_params_sha256_with_rsa.h"
#include "orrin_alg_id_params_sha384_with_rsa.h"
#include "orrin_alg_id_params_sha512_with_rsa.h"
#include "orrin_digest_util.h"
#include "orrin_error_codes.h"
#include "orrin_hmac_filter.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_rsa_hashed_signer.h"
#include "orrin_rsa_signer.h"
#include "orrin_rsa_subject_public_key_info.h"
#include "orrin_rsa_verifier.h"
#include "orrin_sha1_hasher.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_system.h"

namespace orrin {

namespace {

const char* const NOT_RSA_PRIVATE = "Cipher key is not RSA private key.";
const char* const NOT_RSA_PUBLIC = "Cipher key is not RSA public key.";

bool isRsaSignature(AlgId::ALG alg)
{
    return alg >= AlgId::MD2_WITH_RSA && alg <= AlgId::OIW_SHA1_WITH_RSA;
}

void requireKeyType(const CipherKey& key, CipherKey::TYPE type, const char* message)
{
    if (key.getKeyType() != type) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, message);
    }
}

[[noreturn]] void raiseUnsupportedAlgorithm()
{
    ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "Unsupported signature algorithm.");
}

// Decodes the parameters of an RSA signature identifier with the class of
// its algorithm, which accepts only absent or NULL parameters; the decoded
// object has nothing to keep.
void checkRsaSignatureParams(const AlgId& alg)
{
    const cbytes der = alg.getParams();
    switch (alg.getAlg()) {
    case AlgId::MD2_WITH_RSA:
        AlgIdParamsMd2WithRsa{der};
        return;
    case AlgId::MD5_WITH_RSA:
        AlgIdParamsMd5WithRsa{der};
        return;
    case AlgId::SHA1_WITH_RSA:
    case AlgId::OIW_SHA1_WITH_RSA:
        AlgIdParamsSha1WithRsa{der};
        return;
    case AlgId::SHA2_224_WITH_RSA:
        AlgIdParamsSha224WithRsa{der};
        return;
    case AlgId::SHA2_256_WITH_RSA:
        AlgIdParamsSha256WithRsa{der};
        return;
    case AlgId::SHA2_384_WITH_RSA:
        AlgIdParamsSha384WithRsa{der};
        return;
    case AlgId::SHA2_512_WITH_RSA:
        AlgIdParamsSha512WithRsa{der};
        return;
    default:
        raiseUnsupportedAlgorithm();
    }
}

// The PKCS#1 key inside the key's PKCS#8 export. The exported DER and the
// PKCS#8 structure are released (and wiped) before the key is returned.
Pkcs1RsaPrivateKey exportRsaPrivateKey(const CipherKey& key)
{
    Pkcs8RsaPrivateKey typed(Pkcs8PrivateKey(cbytes(key.exportKey())));
    return typed.getPrivateKey();
}

Pkcs1RsaPublicKey exportRsaPublicKey(const CipherKey& key)
{
    RsaSubjectPublicKeyInfo typed(SubjectPublicKeyInfo(cbytes(key.exportKey())));
    return typed.getPublicKey();
}

} // namespace

StdCsp::~StdCsp() = default;

FilterPtr StdCsp::createEncryptor(const CipherKey&, const AlgId&)
{
    return FilterPtr();
}

FilterPtr StdCsp::createDecryptor(const CipherKey&, const AlgId&)
{
    return FilterPtr();
}

AccumulatorPtr StdCsp::createSigner(const CipherKey& key, const AlgId& alg)
{
    if (isRsaSignature(alg.getAlg()) && key.isExportable()) {
        return createRsaSigner(key, alg);
    }
    return AccumulatorPtr();
}

AccumulatorPtr StdCsp::createHashedSigner(const CipherKey& key, const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    if ((isRsaSignature(number) || number == AlgId::MD5_SHA1) && key.isExportable()) {
        return createRsaHashedSigner(key, alg);
    }
    return AccumulatorPtr();
}

VerifierPtr StdCsp::createVerifier(const CipherKey& key, const AlgId& alg)
{
    if (isRsaSignature(alg.getAlg()) && key.isExportable()) {
        return createRsaVerifier(key, alg);
    }
    return VerifierPtr();
}

HasherPtr StdCsp::createKeyedHasher(const CipherKey& key, const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    if (number != AlgId::HMAC_WITH_SHA1 && number != AlgId::HMAC_WITH_SHA1_2)
        return HasherPtr();
    if (key.getKeyType() != CipherKey::SYMMETRIC || !key.isExportable())
        return HasherPtr();
    // The exported copy is secure storage, wiped when it goes out of scope;
    // the HMAC keeps only its padded keys.
    const Bytes secret = key.exportKey();
    return smart_ptr<HmacFilter>::create(cbytes(secret), smart_ptr<Sha1Hasher>::create());
}

HasherPtr StdCsp::createHasher(const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    const bool digest = number == AlgId::MD2 || (number >= AlgId::MD5 && number <= AlgId::SHA2_512);
    return digest ? DigestUtil::createHasher(number) : HasherPtr();
}

AccumulatorPtr StdCsp::createRsaSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::RSA_PRIVATE, NOT_RSA_PRIVATE);
    checkRsaSignatureParams(alg);
    const Pkcs1RsaPrivateKey material = exportRsaPrivateKey(key);
    smart_ptr<RsaSigner> signer = smart_ptr<RsaSigner>::create();
    signer->setAlgorithm(alg.getAlg());
    signer->setKey(material);
    return signer;
}

AccumulatorPtr StdCsp::createRsaHashedSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::RSA_PRIVATE, NOT_RSA_PRIVATE);
    if (alg.getAlg() == AlgId::MD5_SHA1) {
        // The pair has no parameter class: only absent or NULL pass.
        alg.toAlgId();
    } else {
        checkRsaSignatureParams(alg);
    }
    const Pkcs1RsaPrivateKey material = exportRsaPrivateKey(key);
    smart_ptr<RsaHashedSigner> signer = smart_ptr<RsaHashedSigner>::create();
    signer->setAlgorithm(alg.getAlg());
    signer->setKey(material);
    return signer;
}

VerifierPtr StdCsp::createRsaVerifier(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::RSA_PUBLIC, NOT_RSA_PUBLIC);
    checkRsaSignatureParams(alg);
    smart_ptr<RsaVerifier> verifier = smart_ptr<RsaVerifier>::create();
    verifier->setAlgorithm(alg.getAlg());
    verifier->setKey(exportRsaPublicKey(key));
    return verifier;
}

} // namespace orrin
