/*
 * Builds the processing objects of a crypto provider from a CipherKey and an algorithm identifier.
 * These are cipher filters for CBC block ciphers, RC4, password-based schemes and RSA; signers,
 * hashed signers and verifiers for RSA, DSA and Diffie-Hellman proof of possession; and plain and
 * keyed hashers. Each public create method picks a builder by the identifier's number and returns
 * empty when none applies or the key is not exportable. The chosen builder then checks the key
 * type and the parameters and raises on a mismatch. Key material reaches each object only by
 * exporting the key and decoding the export with the matching typed structure.
 */
#include "orrin_std_csp.h"

#include "orrin_accumulator_filter.h"
#include "orrin_alg_id.h"
#include "orrin_alg_id_params_des_cbc.h"
#include "orrin_alg_id_params_des_ede_cbc.h"
#include "orrin_alg_id_params_iv.h"
#include "orrin_alg_id_params_md2_with_rsa.h"
#include "orrin_alg_id_params_md5_with_rsa.h"
#include "orrin_alg_id_params_rc2_cbc.h"
#include "orrin_alg_id_params_rc4.h"
#include "orrin_alg_id_params_rc5_cbc.h"
#include "orrin_alg_id_params_sha1_with_rsa.h"
#include "orrin_alg_id_params_sha224_with_rsa.h"
#include "orrin_alg_id_params_sha256_with_rsa.h"
#include "orrin_alg_id_params_sha384_with_rsa.h"
#include "orrin_alg_id_params_sha512_with_rsa.h"
#include "orrin_block_cipher_aes.h"
#include "orrin_block_cipher_des.h"
#include "orrin_block_cipher_des_ede.h"
#include "orrin_block_cipher_rc2.h"
#include "orrin_block_cipher_rc5.h"
#include "orrin_cbc_block_decryptor.h"
#include "orrin_cbc_block_encryptor.h"
#include "orrin_cipher_traits_util.h"
#include "orrin_crypto_service_selector.h"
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
#include "orrin_pkcs12_util.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "orrin_rsa_hashed_signer.h"
#include "orrin_rsa_private_decryptor.h"
#include "orrin_rsa_public_encryptor.h"
#include "orrin_rsa_signer.h"
#include "orrin_rsa_subject_public_key_info.h"
#include "orrin_rsa_verifier.h"
#include "orrin_sha1_hasher.h"
#include "orrin_stream_cipher_arc4.h"
#include "orrin_stream_decryptor.h"
#include "orrin_stream_encryptor.h"
#include "orrin_subject_public_key_info.h"
#include "orrin_system.h"
#include "orrin_xsystem.h"

namespace orrin {

namespace {

const char* const NOT_RSA_PRIVATE = "Cipher key is not RSA private key.";
const char* const NOT_RSA_PUBLIC = "Cipher key is not RSA public key.";
const char* const NOT_DSA_PRIVATE = "Cipher key is not DSA private key.";
const char* const NOT_DSA_PUBLIC = "Cipher key is not DSA public key.";
const char* const NOT_DH_PRIVATE = "Cipher key is not Diffie-Hellman private key.";
const char* const NOT_DH_PUBLIC = "Cipher key is not Diffie-Hellman public key.";
const char* const NOT_SYMMETRIC = "Cipher key is not symmetric key.";

// Membership follows the order of the AlgId enumeration: every value from MD2_WITH_RSA to
// OIW_SHA1_WITH_RSA counts. A new identifier placed between them therefore becomes an RSA
// signature.
bool isRsaSignature(AlgId::ALG alg)
{
    return alg >= AlgId::MD2_WITH_RSA && alg <= AlgId::OIW_SHA1_WITH_RSA;
}

// Raises INVALID_ARGUMENT with the given message, so a key of the wrong kind fails before anything
// is exported.
void requireKeyType(const CipherKey& key, CipherKey::TYPE type, const char* message)
{
    if (key.getKeyType() != type) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, message);
    }
}

// Every identifier that a signature builder refuses ends here, as UNSUPPORTED_METHOD.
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
        // The temporary exists only for its constructor's check and is destroyed at once.
        AlgIdParamsMd2WithRsa{der};
        return;
    case AlgId::MD5_WITH_RSA:
        AlgIdParamsMd5WithRsa{der};
        return;
    case AlgId::SHA1_WITH_RSA:
    // Both SHA-1 identifiers share one parameter class.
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
    // Any identifier not listed above is unsupported, whether it falls inside the RSA range or
    // not.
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
    // For example, an RSA private key's PrivateKeyInfo DER is parsed into Pkcs8PrivateKey and then
    // viewed as Pkcs8RsaPrivateKey, whose getPrivateKey() gives the PKCS#1 form.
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
    // Shared by the DSA and proof-of-possession builders, whose objects take the whole typed key
    // structure.
    smart_ptr<Made> made = smart_ptr<Made>::create();
    made->setKey(material);
    return made;
}

// The builders of one service by identifier family; null where the service
// has no builder for the family.
template <class Result>
struct Builders {
    // Each builder takes the key and the full identifier, so it can check the parameters itself.
    typedef Result (*Builder)(const CipherKey&, const AlgId&);
    Builder rsa;
    Builder dsa;
    Builder dhPop;
    // Covers MD5_SHA1, which only the hashed signer serves.
    Builder md5Sha1;
};

// The builder the identifier picks, asked only for an exportable key; an
// identifier without a builder or a key that cannot be exported gets empty.
template <class Result>
Result dispatch(const Builders<Result>& builders, const CipherKey& key, const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    typename Builders<Result>::Builder builder = nullptr;
    // The families are checked in this order, and an identifier that matches none leaves builder
    // null.
    if (isRsaSignature(number)) {
        builder = builders.rsa;
    } else if (number == AlgId::DSA_WITH_SHA1) {
        builder = builders.dsa;
    } else if (number == AlgId::DH_POP) {
        builder = builders.dhPop;
    } else if (number == AlgId::MD5_SHA1) {
        builder = builders.md5Sha1;
    }
    // The builder check comes first, so an identifier that no family claims returns empty whatever
    // the key. An unexportable key never reaches a builder, so it gets empty rather than a
    // key-type error.
    if (builder == nullptr || !key.isExportable()) {
        return Result();
    }
    return builder(key, alg);
}

// Chooses between the encrypting and the decrypting wrapper of the same keyed cipher.
enum class Direction { ENCRYPT, DECRYPT };

// A chaining operation over the keyed cipher, starting from the IV.
CbcBlockOperationPtr chained(const BlockCipherPtr& cipher, const Bytes& iv)
{
    // The cipher must arrive already keyed. The IV decoded from the parameters becomes the first
    // chaining value.
    CbcBlockOperationPtr operation = CbcBlockOperationPtr::create();
    operation->setAlgorithm(cipher);
    operation->setIv(cbytes(iv));
    return operation;
}

// The builders whose cipher needs nothing but the key: the parameters
// decoded with their class, then the exported key set on the cipher (the
// exported copy is wiped as it goes out of scope).
template <class Params, class Cipher>
CbcBlockOperationPtr keyOnlyCbc(const CipherKey& key, const Bytes& params)
{
    // The key type is checked before the parameters are decoded, so a wrong key fails with its own
    // message even if the parameters are bad too.
    requireKeyType(key, CipherKey::SYMMETRIC, NOT_SYMMETRIC);
    // Decoding raises on malformed parameters before any key material is exported.
    const Params decoded{cbytes(params)};
    smart_ptr<Cipher> cipher = smart_ptr<Cipher>::create();
    cipher->setKey(cbytes(key.exportKey()));
    return chained(cipher, decoded.getIv());
}

// RC2 runs with as many effective bits as the key has, so a key of another
// length than the parameters ask for would give another cipher.
void checkRc2KeyBits(uint32_t required, uint32_t keyBytes)
{
    // Widened to 64 bits so that a long key's byte count times 8 cannot wrap. For example, with
    // parameters of 40 bits a 5-byte key gives 40 and passes, while a 16-byte key gives 128 and is
    // too long.
    const uint64_t specified = uint64_t(keyBytes) * 8;
    if (specified > required) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "RC2 symmetric key length too long. required = %d, specified = %d.",
                     static_cast<int>(required), static_cast<int>(specified));
    }
    if (specified < required) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT,
                     "RC2 symmetric key length too short. required = %d, specified = %d.",
                     static_cast<int>(required), static_cast<int>(specified));
    }
}

// An identifier that names its key size holds to it: AES takes keys of all
// three sizes, and would quietly run AES-128 on a 16-byte key given for
// AES-256. Checked once the builder has accepted the key and parameters,
// so that their own errors come first.
const CbcBlockOperationPtr& holdingKeySize(const CbcBlockOperationPtr& operation, const CipherKey& key,
                                           const AlgId& alg)
{
    // Both sides are in bits, widened before multiplying by 8. For example, if the traits give 32
    // bytes for AES_CBC_256, then required = 256, and a 16-byte key gives specified = 128 and
    // raises.
    const uint64_t required = uint64_t(CipherTraitsUtil::getKeyLengthInBytes(alg)) * 8;
    const uint64_t specified = uint64_t(key.exportKey().length()) * 8;
    if (specified != required) {
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Symmetric key length does not fit %s. required = %d, specified = %d.",
                     alg.getAlgName(), static_cast<int>(required), static_cast<int>(specified));
    }
    // The operation is returned unchanged, so the check can wrap a builder call inline.
    return operation;
}

FilterPtr cbcFilter(const CbcBlockOperationPtr& operation, Direction direction)
{
    if (direction == Direction::ENCRYPT) {
        return smart_ptr<CbcBlockEncryptor>::create(operation);
    }
    return smart_ptr<CbcBlockDecryptor>::create(operation);
}

FilterPtr streamFilter(const StreamCipherPtr& cipher, Direction direction)
{
    if (direction == Direction::ENCRYPT) {
        return smart_ptr<StreamEncryptor>::create(cipher);
    }
    return smart_ptr<StreamDecryptor>::create(cipher);
}

// The exported key is the password of a PKCS#12 scheme; the derived cipher
// is asked of the process selector with a key of its own, which the
// provider answers through its CBC or RC4 rows (no applied cipher is itself
// password-based, so this recurses once).
FilterPtr passwordBasedFilter(const CipherKey& key, const AlgId& alg, Direction direction)
{
    // The inner block ends the exported password's lifetime before the derived cipher is built, so
    // the password is not held during the nested request.
    PbeCipherSpec spec;
    {
        const Bytes password = key.exportKey();
        spec = Pkcs12Util::deriveCipherSpec(cbytes(password), alg);
    }
    // The derived key goes to the selector as a symmetric key of its own, and the derived
    // algorithm decides which cipher row answers it.
    const CipherKeyPtr derived = smart_ptr<RawSymmetricCipherKey>::create(spec.getKey());
    // A process without a selector cannot serve password-based schemes, so this raises rather than
    // returning empty.
    const smart_ptr<CryptoServiceSelector> selector = Xsystem::getCryptoServiceSelector();
    if (selector.isNull()) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    if (direction == Direction::ENCRYPT) {
        return selector->createEncryptor(*derived, spec.getAlgorithm());
    }
    return selector->createDecryptor(*derived, spec.getAlgorithm());
}

// The cipher filter the identifier picks, asked only for an exportable key.
FilterPtr cipherFilter(const CipherKey& key, const AlgId& alg, Direction direction)
{
    // An unexportable key gets an empty filter, the same answer as an unknown identifier.
    if (!key.isExportable()) {
        return FilterPtr();
    }
    const Bytes& params = alg.getParams();
    switch (alg.getAlg()) {
    case AlgId::DES_CBC:
        // DES and triple DES add the size check on top of their key-only builder.
        return cbcFilter(holdingKeySize(StdCsp::createDesCbcBlockCipher(key, params), key, alg), direction);
    case AlgId::DES_EDE3_CBC:
        return cbcFilter(holdingKeySize(StdCsp::createDesEdeCbcBlockCipher(key, params), key, alg), direction);
    case AlgId::RC2_CBC:
        // RC2 is not passed through holdingKeySize. Its builder instead compares the key with the
        // bit count in the parameters.
        return cbcFilter(StdCsp::createRc2CbcBlockCipher(key, params), direction);
    case AlgId::RC4:
        return streamFilter(StdCsp::createArc4StreamCipher(key, params), direction);
    case AlgId::RC5_CBC:
        // RC5 takes its key as exported, with no check of its length here.
        return cbcFilter(StdCsp::createRc5CbcBlockCipher(key, params), direction);
    case AlgId::AES_CBC_128:
    case AlgId::AES_CBC_192:
    case AlgId::AES_CBC_256:
        // The three AES identifiers share one builder, which accepts any of the three key sizes,
        // so only holdingKeySize ties the key to the identifier.
        return cbcFilter(holdingKeySize(StdCsp::createAesCbcBlockCipher(key, params), key, alg), direction);
    case AlgId::PBE_WITH_SHA1_AND_128BIT_RC4:
    case AlgId::PBE_WITH_SHA1_AND_40BIT_RC4:
    case AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC:
    case AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC:
    case AlgId::PBE_WITH_SHA1_AND_128BIT_RC2_CBC:
    case AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC:
        // All six password-based identifiers take the same path. The identifier is passed on to
        // the derivation, which returns both the key and the cipher's identifier.
        return passwordBasedFilter(key, alg, direction);
    case AlgId::RSA:
        // The direction picks the key kind: encryption needs an RSA public key and decryption an
        // RSA private one. The identifier's parameters are passed along but not read.
        return direction == Direction::ENCRYPT ? StdCsp::createRsaPublicEncryptor(key, params)
                                               : StdCsp::createRsaPrivateDecryptor(key, params);
    default:
        // Unknown identifiers get an empty filter, not an error.
        return FilterPtr();
    }
}

} // namespace

StdCsp::~StdCsp() = default;

// Encryption and decryption share one switch and differ only in the wrapper and, for RSA, in the
// builder.
FilterPtr StdCsp::createEncryptor(const CipherKey& key, const AlgId& alg)
{
    return cipherFilter(key, alg, Direction::ENCRYPT);
}

FilterPtr StdCsp::createDecryptor(const CipherKey& key, const AlgId& alg)
{
    return cipherFilter(key, alg, Direction::DECRYPT);
}

AccumulatorPtr StdCsp::createSigner(const CipherKey& key, const AlgId& alg)
{
    // No plain signer exists for MD5_SHA1, so that identifier gives empty here.
    const Builders<AccumulatorPtr> builders = {&createRsaSigner, &createDsaSigner, &createDhPopSigner, nullptr};
    return dispatch(builders, key, alg);
}

AccumulatorPtr StdCsp::createHashedSigner(const CipherKey& key, const AlgId& alg)
{
    // MD5_SHA1 goes to the RSA hashed signer, which handles it as its one identifier outside the
    // RSA range.
    const Builders<AccumulatorPtr> builders = {&createRsaHashedSigner, &createDsaHashedSigner,
                                               &createDhPopHashedSigner, &createRsaHashedSigner};
    return dispatch(builders, key, alg);
}

VerifierPtr StdCsp::createVerifier(const CipherKey& key, const AlgId& alg)
{
    // Verification has no builder for MD5_SHA1, which matches the plain signer.
    const Builders<VerifierPtr> builders = {&createRsaVerifier, &createDsaVerifier, &createDhPopVerifier, nullptr};
    return dispatch(builders, key, alg);
}

HasherPtr StdCsp::createKeyedHasher(const CipherKey& key, const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    // Both HMAC identifiers give the same HMAC with SHA-1.
    if (number != AlgId::HMAC_WITH_SHA1 && number != AlgId::HMAC_WITH_SHA1_2)
        return HasherPtr();
    // Unlike the builders, this returns empty for a key of the wrong type rather than raising an
    // error.
    if (key.getKeyType() != CipherKey::SYMMETRIC || !key.isExportable())
        return HasherPtr();
    // The exported copy is secure storage, wiped when it goes out of scope;
    // the HMAC keeps only its padded keys.
    const Bytes secret = key.exportKey();
    // Each keyed hasher gets a fresh SHA-1 instance.
    return smart_ptr<HmacFilter>::create(cbytes(secret), smart_ptr<Sha1Hasher>::create());
}

HasherPtr StdCsp::createHasher(const AlgId& alg)
{
    const AlgId::ALG number = alg.getAlg();
    // MD2 is tested on its own. The rest is a range over the AlgId enumeration from MD5 to
    // SHA2_512, so the enumeration's order decides which values count as digests.
    const bool digest = number == AlgId::MD2 || (number >= AlgId::MD5 && number <= AlgId::SHA2_512);
    return digest ? DigestUtil::createHasher(number) : HasherPtr();
}

AccumulatorPtr StdCsp::createRsaSigner(const CipherKey& key, const AlgId& alg)
{
    // The checks run in order: type, then parameters, then export. A wrong key or identifier
    // therefore fails before any private material is exported.
    requireKeyType(key, CipherKey::RSA_PRIVATE, NOT_RSA_PRIVATE);
    checkRsaSignatureParams(alg);
    const Pkcs1RsaPrivateKey material = exportPrivate<Pkcs8RsaPrivateKey>(key).getPrivateKey();
    smart_ptr<RsaSigner> signer = smart_ptr<RsaSigner>::create();
    // setAlgorithm raises again for an identifier whose applied encryption algorithm is not RSA.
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
    // The public key comes from the SubjectPublicKeyInfo that the key exports.
    verifier->setKey(exportPublic<RsaSubjectPublicKeyInfo>(key).getPublicKey());
    return verifier;
}

AccumulatorPtr StdCsp::createDsaSigner(const CipherKey& key, const AlgId& alg)
{
    requireKeyType(key, CipherKey::DSA_PRIVATE, NOT_DSA_PRIVATE);
    requireAlgorithm(alg, AlgId::DSA_WITH_SHA1);
    // keyed passes the whole typed private-key structure to the signer's setKey.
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

CbcBlockOperationPtr StdCsp::createDesCbcBlockCipher(const CipherKey& key, const Bytes& params)
{
    // This builder is key-only: the parameters supply just the IV.
    return keyOnlyCbc<AlgIdParamsDesCbc, BlockCipherDes>(key, params);
}

CbcBlockOperationPtr StdCsp::createDesEdeCbcBlockCipher(const CipherKey& key, const Bytes& params)
{
    return keyOnlyCbc<AlgIdParamsDesEdeCbc, BlockCipherDesEde>(key, params);
}

CbcBlockOperationPtr StdCsp::createRc2CbcBlockCipher(const CipherKey& key, const Bytes& params)
{
    requireKeyType(key, CipherKey::SYMMETRIC, NOT_SYMMETRIC);
    // The parameters carry the bit count compared with the key, as well as the IV.
    const AlgIdParamsRc2Cbc decoded{cbytes(params)};
    // One exported copy serves both the length check and the cipher key.
    const Bytes secret = key.exportKey();
    checkRc2KeyBits(decoded.getBits(), secret.length());
    smart_ptr<BlockCipherRc2> cipher = smart_ptr<BlockCipherRc2>::create();
    cipher->setKey(cbytes(secret));
    return chained(cipher, decoded.getIv());
}

CbcBlockOperationPtr StdCsp::createRc5CbcBlockCipher(const CipherKey& key, const Bytes& params)
{
    requireKeyType(key, CipherKey::SYMMETRIC, NOT_SYMMETRIC);
    const AlgIdParamsRc5Cbc decoded{cbytes(params)};
    smart_ptr<BlockCipherRc5> cipher = smart_ptr<BlockCipherRc5>::create();
    // The block size in bytes comes from the parameters' bit count, so 64 bits gives 8-byte
    // blocks.
    cipher->setBlockSize(decoded.getBits() / 8);
    cipher->setRounds(decoded.getRounds());
    cipher->setKey(cbytes(key.exportKey()));
    return chained(cipher, decoded.getIv());
}

CbcBlockOperationPtr StdCsp::createAesCbcBlockCipher(const CipherKey& key, const Bytes& params)
{
    requireKeyType(key, CipherKey::SYMMETRIC, NOT_SYMMETRIC);
    const AlgIdParamsIv decoded{cbytes(params)};
    smart_ptr<BlockCipherAes> cipher = smart_ptr<BlockCipherAes>::create();
    cipher->setKey(cbytes(key.exportKey()));
    // The block size follows the IV length, so a 16-byte IV gives 16-byte blocks.
    cipher->setBlockSize(decoded.getIv().length());
    return chained(cipher, decoded.getIv());
}

StreamCipherPtr StdCsp::createArc4StreamCipher(const CipherKey& key, const Bytes& params)
{
    requireKeyType(key, CipherKey::SYMMETRIC, NOT_SYMMETRIC);
    // The parameters are decoded only as a check, since RC4 needs nothing from them.
    const AlgIdParamsRc4 decoded{cbytes(params)};
    smart_ptr<StreamCipherArc4> cipher = smart_ptr<StreamCipherArc4>::create();
    cipher->setKey(cbytes(key.exportKey()));
    return cipher;
}

FilterPtr StdCsp::createRsaPublicEncryptor(const CipherKey& key, const Bytes&)
{
    requireKeyType(key, CipherKey::RSA_PUBLIC, NOT_RSA_PUBLIC);
    smart_ptr<RsaPublicEncryptor> encryptor = smart_ptr<RsaPublicEncryptor>::create();
    encryptor->setKey(exportPublic<RsaSubjectPublicKeyInfo>(key).getPublicKey());
    // This builder always sets PKCS#1 v1.5 padding.
    encryptor->setPadding(RsaUtil::PKCS1_V15);
    // The encryptor is handed out wrapped in an AccumulatorFilter, the Filter form that the cipher
    // interface returns.
    return smart_ptr<AccumulatorFilter>::create(AccumulatorPtr(encryptor));
}

FilterPtr StdCsp::createRsaPrivateDecryptor(const CipherKey& key, const Bytes&)
{
    requireKeyType(key, CipherKey::RSA_PRIVATE, NOT_RSA_PRIVATE);
    // The private key is exported and decoded before the decryptor exists, so a key that fails to
    // decode raises without one being built.
    const Pkcs1RsaPrivateKey material = exportPrivate<Pkcs8RsaPrivateKey>(key).getPrivateKey();
    smart_ptr<RsaPrivateDecryptor> decryptor = smart_ptr<RsaPrivateDecryptor>::create();
    decryptor->setKey(material);
    decryptor->setPadding(RsaUtil::PKCS1_V15);
    return smart_ptr<AccumulatorFilter>::create(AccumulatorPtr(decryptor));
}

} // namespace orrin
