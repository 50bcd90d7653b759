#include "orrin_std_csp.h"

#include "orrin_alg_id.h"
#include "orrin_alg_id_params_md2_with_rsa.h"
#include "orrin_alg_id_params_md5_with_rsa.h"
#include "orrin_alg_id_params_sha1_with_rsa.h"
#include "orrin_alg_id_params_sha224_with_rsa.h"
#include "orrin_alg_id_params_sha256_with_rsa.h"
#include "orrin_alg_id_params_sha384_with_rsa.h"
#include "orrin_alg_id_params_sha512_with_rsa.h"
#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_dh_pop_hashed_signer.h"
#include "orrin_dh_pop_signer.h"
#include "orrin_dh_pop_verifier.h"
#include "orrin_digest_util.h"
#include "orrin_dsa_hashed_signer.h"
#include "orrin_dsa_signer.h"
#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_dsa_verifier.h"
#include "orrin_error_codes.h"
#include "orrin_hmac_filter.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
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
const char* const NOT_DSA_PRIVATE = "Cipher key is not DSA private key.";
const char* const NOT_DSA_PUBLIC = "Cipher key is not DSA public key.";
const char* const NOT_DH_PRIVATE = "Cipher key is not Diffie-Hellman private key.";
const char* const NOT_DH_PUBLIC = "Cipher key is not Diffie-Hellman public key.";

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

// The one identifier of the DSA and proof-of-possession builders; their
// parameters are not looked at.
void requireAlgorithm(const AlgId& alg, AlgId::ALG only)
{
    if (alg.getAlg() != only) {
        raiseUnsupportedAlgorithm();
    }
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

// The typed view of a key's export (PrivateKeyInfo DER for the private
// types, SubjectPublicKeyInfo DER for the public ones); the exported bytes
// and the untyped structure are released before it is returned.
template <class Typed>
Typed exportPrivate(const CipherKey& key)
{
    return Typed(Pkcs8PrivateKey(cbytes(key.exportKey())));
}

template <class Typed>
Typed exportPublic(const CipherKey& key)
{
    return Typed(SubjectPublicKeyInfo(cbytes(key.exportKey())));
}

// A new processing object of class Made, keyed with the material.
template <class Made, class Material>
smart_ptr<Made> keyed(const Material& material)
{
    smart_ptr<Made> made = smart_ptr<Made>::create();
    made->setKey(material);
    return made;
}

// The builders of one service by identifier family; null where the service
// has no builder for the family.
template <class Result>
struct Builders {
    typedef Result (*Builder)(const CipherKey&, const AlgId&);
    Builder rsa;
    Builder dsa;
    Builder dhPop;
    Builder md5Sha1;
};

// The builder the identifier picks, asked only for an exportable key; an
// identifier without a builder or a key that cannot be exported gets empty.
template <class Result>
Result dispatch(const Builders<Result>& builders, const CipherKey& key, const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    typename Builders<Result>::Builder builder = nullptr;
    if (isRsaSignature(number)) {
        builder = builders.rsa;
    } else if (number == AlgId::DSA_WITH_SHA1) {
        builder = builders.dsa;
    } else if (number == AlgId::DH_POP) {
        builder = builders.dhPop;
    } else if (number == AlgId::MD5_SHA1) {
        builder = builders.md5Sha1;
    }
    if (builder == nullptr || !key.isExportable()) {
        return Result();
    }
    return builder(key, alg);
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
    const Builders<AccumulatorPtr> builders = {&createRsaSigner, &createDsaSigner, &createDhPopSigner, nullptr};
    return dispatch(builders, key, alg);
}

AccumulatorPtr StdCsp::createHashedSigner(const CipherKey& key, const AlgId& alg)
{
    const Builders<AccumulatorPtr> builders = {&createRsaHashedSigner, &createDsaHashedSigner,
                                               &createDhPopHashedSigner, &createRsaHashedSigner};
    return dispatch(builders, key, alg);
}

VerifierPtr StdCsp::createVerifier(const CipherKey& key, const AlgId& alg)
{
    const Builders<VerifierPtr> builders = {&createRsaVerifier, &createDsaVerifier, &createDhPopVerifier, nullptr};
    return dispatch(builders, key, alg);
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
    const Pkcs1RsaPrivateKey material = exportPrivate<Pkcs8RsaPrivateKey>(key).getPrivateKey();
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
    const Pkcs1RsaPrivateKey material = exportPrivate<Pkcs8RsaPrivateKey>(key).getPrivateKey();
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
    verifier->setKey(exportPublic<RsaSubjectPublicKeyInfo>(key).getPublicKey());
    return verifier;
}

AccumulatorPtr StdCsp::createDsaSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DSA_PRIVATE, NOT_DSA_PRIVATE);
    requireAlgorithm(alg, AlgId::DSA_WITH_SHA1);
    return keyed<DsaSigner>(exportPrivate<Pkcs8DsaPrivateKey>(key));
}

AccumulatorPtr StdCsp::createDsaHashedSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DSA_PRIVATE, NOT_DSA_PRIVATE);
    requireAlgorithm(alg, AlgId::DSA_WITH_SHA1);
    return keyed<DsaHashedSigner>(exportPrivate<Pkcs8DsaPrivateKey>(key));
}

VerifierPtr StdCsp::createDsaVerifier(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DSA_PUBLIC, NOT_DSA_PUBLIC);
    requireAlgorithm(alg, AlgId::DSA_WITH_SHA1);
    return keyed<DsaVerifier>(exportPublic<DsaSubjectPublicKeyInfo>(key));
}

AccumulatorPtr StdCsp::createDhPopSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DH_PRIVATE, NOT_DH_PRIVATE);
    requireAlgorithm(alg, AlgId::DH_POP);
    return keyed<DhPopSigner>(exportPrivate<Pkcs8Dh2PrivateKey>(key));
}

AccumulatorPtr StdCsp::createDhPopHashedSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DH_PRIVATE, NOT_DH_PRIVATE);
    requireAlgorithm(alg, AlgId::DH_POP);
    return keyed<DhPopHashedSigner>(exportPrivate<Pkcs8Dh2PrivateKey>(key));
}

VerifierPtr StdCsp::createDhPopVerifier(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DH_PUBLIC, NOT_DH_PUBLIC);
    requireAlgorithm(alg, AlgId::DH_POP);
    return keyed<DhPopVerifier>(exportPublic<Dh2SubjectPublicKeyInfo>(key));
}

} // namespace orrin
