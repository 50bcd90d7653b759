#include "orrin_openssl_engine.h"

#include "orrin_alg_id.h"
#include "orrin_dss_sig_value.h"
#include "orrin_openssl_system.h"
#include "orrin_openssl_util.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_rsa_util.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Digest NID of an RSA signature request to the signature algorithm; the
// first matching row wins.
struct DigestRow {
    int nid;
    AlgId::ALG alg;
};
constexpr DigestRow DIGEST_ROWS[] = {
    {NID_md5, AlgId::MD5_WITH_RSA},          {NID_sha1, AlgId::SHA1_WITH_RSA},
    {NID_sha224, AlgId::SHA2_224_WITH_RSA},  {NID_sha256, AlgId::SHA2_256_WITH_RSA},
    {NID_sha384, AlgId::SHA2_384_WITH_RSA},  {NID_sha512, AlgId::SHA2_512_WITH_RSA},
    {NID_md5_sha1, AlgId::MD5_SHA1},
};

AlgId::ALG signatureAlgOf(int nid)
{
    for (const DigestRow& row : DIGEST_ROWS)
        if (row.nid == nid)
            return row.alg;
    return AlgId::UNKNOWN;
}

// Records a callback's failure in the process log (record only: a callback
// answers failure with OpenSSL's own value and never raises).
void recordFailure(uint32_t code, const char* message) noexcept
{
    try {
        ORRIN_REPORT(2, code, message);
    } catch (...) {
        // Nothing may reach OpenSSL.
    }
}

void recordUnsupportedPadding(int padding) noexcept
{
    try {
        ORRIN_REPORTF(2, ErrorCode::UNSUPPORTED, "Unsupported padding type: %u", static_cast<uint32_t>(padding));
    } catch (...) {
        // Nothing may reach OpenSSL.
    }
}

// The private key of an exportable cipher key, decoded from its PKCS#8
// export. The export is marked secure whatever key made it, so that it is
// wiped like the structures decoded from it.
Pkcs1RsaPrivateKey decodeRsaKey(const CipherKey& key)
{
    Bytes der = key.exportKey();
    der.setSecure(true);
    return Pkcs8RsaPrivateKey(Pkcs8PrivateKey(der)).getPrivateKey();
}

// What a callback takes from an RSA object's binding: references of its own,
// so that a concurrent finish cannot destroy the key under the operation.
struct TakenRsaKey {
    CipherKeyPtr key; // empty when the object has no binding
    Pkcs1RsaPrivateKey privateKey; // a holder of the binding's record, never a copy of the values
    bool decoded = false;
};

// With withPrivateKey, the private key of an exportable key is decoded first
// when no operation has decoded it yet. That happens under the process lock:
// it is once per object, so concurrent first operations export the key once
// and wait for each other only then. Errors of the export and the decoding
// pass through.
TakenRsaKey takeRsaBinding(const RSA* rsa, bool withPrivateKey)
{
    TakenRsaKey taken;
    ScopedLock guard(*System::getInstance());
    auto* binding = static_cast<OpensslEngine::RsaKeyBinding*>(RSA_get_ex_data(rsa, OpensslSystem::g_rsaKeyIndex));
    if (binding == nullptr)
        return taken;
    taken.key = binding->key;
    if (!withPrivateKey)
        return taken;
    if (!binding->decoded && binding->key->isExportable()) {
        binding->privateKey = decodeRsaKey(*binding->key);
        binding->decoded = true;
    }
    taken.privateKey = binding->privateKey;
    taken.decoded = binding->decoded;
    return taken;
}

// The private key for a raw private operation; false, logged, when the
// object has no binding or its key cannot be exported.
bool takeRsaPrivateKey(const RSA* rsa, TakenRsaKey& taken)
{
    taken = takeRsaBinding(rsa, true);
    if (taken.key.isNull()) {
        recordFailure(ErrorCode::NOT_FOUND, "No cipher key in the key.");
        return false;
    }
    if (!taken.decoded) {
        recordFailure(ErrorCode::UNSUPPORTED_METHOD, "The key is not exportable.");
        return false;
    }
    return true;
}

CipherKeyPtr dsaBinding(const DSA* dsa)
{
    ScopedLock guard(*System::getInstance());
    void* binding = DSA_get_ex_data(dsa, OpensslSystem::g_dsaKeyIndex);
    return binding == nullptr ? CipherKeyPtr() : *static_cast<CipherKeyPtr*>(binding);
}

// Copies a result into OpenSSL's buffer of RSA_size bytes; a longer result
// (a key that does not match the public parts) is refused, never overrun.
int copyRsaResult(const Bytes& result, unsigned char* out, const RSA* rsa)
{
    if (result.length() > static_cast<uint32_t>(RSA_size(rsa))) {
        recordFailure(ErrorCode::INVALID_ARGUMENT, "The key's result does not fit the RSA object.");
        return -1;
    }
    std::memcpy(out, result.data(), result.length());
    return static_cast<int>(result.length());
}

// Takes a BIGNUM and frees it unless released (handed over to OpenSSL).
struct BigNumGuard {
    BIGNUM* value;
    explicit BigNumGuard(BIGNUM* number) : value(number) {}
    ~BigNumGuard() { BN_free(value); }
    BIGNUM* release()
    {
        BIGNUM* number = value;
        value = nullptr;
        return number;
    }
    BigNumGuard(const BigNumGuard&) = delete;
    BigNumGuard& operator=(const BigNumGuard&) = delete;
};

} // namespace

OpensslEngine::OpensslEngine() : rsaMethod(nullptr), dsaMethod(nullptr)
{
    rsaMethod = RSA_meth_new("OpensslEngine: RSA method", 0);
    if (rsaMethod == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    const RSA_METHOD* standard = RSA_PKCS1_OpenSSL();
    RSA_meth_set_pub_enc(rsaMethod, RSA_meth_get_pub_enc(standard));
    RSA_meth_set_pub_dec(rsaMethod, RSA_meth_get_pub_dec(standard));
    RSA_meth_set_priv_enc(rsaMethod, &OpensslEngine::encryptWithRsaPrivateKey);
    RSA_meth_set_priv_dec(rsaMethod, &OpensslEngine::decryptWithRsaPrivateKey);
    RSA_meth_set_mod_exp(rsaMethod, RSA_meth_get_mod_exp(standard));
    RSA_meth_set_bn_mod_exp(rsaMethod, RSA_meth_get_bn_mod_exp(standard));
    RSA_meth_set_finish(rsaMethod, &OpensslEngine::finishRsaKey);
    RSA_meth_set_sign(rsaMethod, &OpensslEngine::signWithRsaPrivateKey);

    dsaMethod = DSA_meth_new("OpensslEngine: DSA method", 0);
    if (dsaMethod == nullptr) {
        RSA_meth_free(rsaMethod);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
    }
    const DSA_METHOD* standardDsa = DSA_OpenSSL();
    DSA_meth_set_sign(dsaMethod, &OpensslEngine::signWithDsaPrivateKey);
    DSA_meth_set_sign_setup(dsaMethod, DSA_meth_get_sign_setup(standardDsa));
    DSA_meth_set_verify(dsaMethod, DSA_meth_get_verify(standardDsa));
    DSA_meth_set_mod_exp(dsaMethod, DSA_meth_get_mod_exp(standardDsa));
    DSA_meth_set_bn_mod_exp(dsaMethod, DSA_meth_get_bn_mod_exp(standardDsa));
    DSA_meth_set_finish(dsaMethod, &OpensslEngine::finishDsaKey);
}

OpensslEngine::~OpensslEngine()
{
    DSA_meth_free(dsaMethod);
    RSA_meth_free(rsaMethod);
}

namespace {

// Raises with the ENGINE freed first: every failure of registerEngine after
// ENGINE_new leaves nothing behind.
[[noreturn]] void raiseFreeing(ENGINE* engine, uint32_t code, const char* message)
{
    ENGINE_free(engine);
    ORRIN_RAISE(code, message);
}

} // namespace

ENGINE* OpensslEngine::registerEngine()
{
    ENGINE* engine = ENGINE_new();
    if (engine == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_new.");
    if (ENGINE_set_id(engine, ENGINE_ID) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_id.");
    if (ENGINE_set_name(engine, ENGINE_NAME) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_name.");
    if (ENGINE_set_init_function(engine, &OpensslEngine::initEngine) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_init_function.");
    if (ENGINE_set_finish_function(engine, &OpensslEngine::finishEngine) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_finish_function.");
    if (ENGINE_set_destroy_function(engine, &OpensslEngine::destroyEngine) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_destroy_function.");
    // A later ENGINE_register_all_complete (ENGINE_by_id runs one) would
    // otherwise make the engine the default for every new RSA and DSA key,
    // OpenSSL's own included, and those keys have no binding to serve them.
    if (ENGINE_set_flags(engine, ENGINE_FLAGS_NO_REGISTER_ALL) != 1)
        raiseFreeing(engine, ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_flags.");
    OpensslEngine* self = nullptr;
    try {
        self = new OpensslEngine();
    } catch (...) {
        ENGINE_free(engine);
        throw;
    }
    if (ENGINE_set_ex_data(engine, OpensslSystem::g_engineIndex, self) != 1) {
        delete self;
        raiseFreeing(engine, ErrorCode::INIT_FAILED, "Failed at ENGINE_set_ex_data.");
    }
    // Until ENGINE_init succeeds, freeing the ENGINE does not run
    // finishEngine, so the object is released here.
    auto abandon = [engine, self](uint32_t code, const char* message) {
        ENGINE_set_ex_data(engine, OpensslSystem::g_engineIndex, nullptr);
        delete self;
        raiseFreeing(engine, code, message);
    };
    if (ENGINE_set_RSA(engine, self->rsaMethod) != 1)
        abandon(ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_RSA.");
    if (ENGINE_set_DSA(engine, self->dsaMethod) != 1)
        abandon(ErrorCode::OUT_OF_MEMORY, "Failed at ENGINE_set_DSA.");
    if (ENGINE_init(engine) != 1)
        abandon(ErrorCode::INIT_FAILED, "Failed at ENGINE_init.");
    if (ENGINE_add(engine) != 1) {
        ENGINE_finish(engine);
        raiseFreeing(engine, ErrorCode::INIT_FAILED, "Failed at ENGINE_add.");
    }
    ENGINE_free(engine);
    return engine;
}

int OpensslEngine::initEngine(ENGINE*)
{
    return 1;
}

int OpensslEngine::destroyEngine(ENGINE*)
{
    return 1;
}

int OpensslEngine::finishEngine(ENGINE* engine)
{
    OpensslEngine* self = nullptr;
    {
        ScopedLock guard(*System::getInstance());
        self = static_cast<OpensslEngine*>(ENGINE_get_ex_data(engine, OpensslSystem::g_engineIndex));
        ENGINE_set_ex_data(engine, OpensslSystem::g_engineIndex, nullptr);
    }
    delete self;
    return 1;
}

RSA* OpensslEngine::makeRsaKey(ENGINE* engine, CipherKeyPtr key, const Pkcs1RsaPublicKey& publicKey)
{
    RSA* rsa = RSA_new_method(engine);
    if (rsa == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at RSA_new_method.");
    try {
        BigNumGuard e(OpensslUtil::toOpensslBigNum(publicKey.getPublicExponent()));
        BigNumGuard n(OpensslUtil::toOpensslBigNum(publicKey.getModulus()));
        if (RSA_set0_key(rsa, n.value, e.value, nullptr) != 1)
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at RSA_set0_key().");
        n.release();
        e.release();
        RsaKeyBinding* binding = new RsaKeyBinding(key);
        if (RSA_set_ex_data(rsa, OpensslSystem::g_rsaKeyIndex, binding) != 1) {
            delete binding;
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at RSA_set_ex_data().");
        }
    } catch (...) {
        RSA_free(rsa);
        throw;
    }
    return rsa;
}

DSA* OpensslEngine::makeDsaKey(ENGINE* engine, CipherKeyPtr key, const DsaSubjectPublicKeyInfo& publicKey)
{
    DSA* dsa = DSA_new_method(engine);
    if (dsa == nullptr)
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at DSA_new_method.");
    try {
        const AlgIdParamsDss& params = publicKey.getParams();
        BigNumGuard p(OpensslUtil::toOpensslBigNum(params.getP()));
        BigNumGuard q(OpensslUtil::toOpensslBigNum(params.getQ()));
        BigNumGuard g(OpensslUtil::toOpensslBigNum(params.getG()));
        if (DSA_set0_pqg(dsa, p.value, q.value, g.value) != 1)
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at DSA_set0_pqg().");
        p.release();
        q.release();
        g.release();
        BigNumGuard y(OpensslUtil::toOpensslBigNum(publicKey.getPublicKey().getY()));
        if (DSA_set0_key(dsa, y.value, nullptr) != 1)
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at DSA_set0_key().");
        y.release();
        CipherKeyPtr* binding = new CipherKeyPtr(key);
        if (DSA_set_ex_data(dsa, OpensslSystem::g_dsaKeyIndex, binding) != 1) {
            delete binding;
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at DSA_set_ex_data.");
        }
    } catch (...) {
        DSA_free(dsa);
        throw;
    }
    return dsa;
}

EVP_PKEY* OpensslEngine::makeEvpPkey(PkiKeyPair pair)
{
    ENGINE* engine = ENGINE_by_id(ENGINE_ID);
    if (engine == nullptr) {
        ERR_clear_error();
        ORRIN_RAISEF(ErrorCode::NOT_FOUND, "No %s engine found.", ENGINE_ID);
    }
    EVP_PKEY* pkey = EVP_PKEY_new();
    if (pkey == nullptr) {
        ENGINE_free(engine);
        ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at EVP_PKEY_new.");
    }
    try {
        CipherKeyPtr key = pair.getPrivateKey();
        if (key.isNull())
            ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
        const uint32_t type = key->getKeyType();
        if (type == CipherKey::RSA_PRIVATE) {
            RSA* rsa = makeRsaKey(engine, key, Pkcs1RsaPublicKey(pair.getPublicKey().getSubjectPublicKey()));
            if (EVP_PKEY_assign(pkey, EVP_PKEY_RSA, rsa) != 1) {
                RSA_free(rsa);
                ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at EVP_PKEY_assign_RSA.");
            }
        } else if (type == CipherKey::DSA_PRIVATE) {
            DSA* dsa = makeDsaKey(engine, key, DsaSubjectPublicKeyInfo(pair.getPublicKey()));
            if (EVP_PKEY_assign(pkey, EVP_PKEY_DSA, dsa) != 1) {
                DSA_free(dsa);
                ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, "Failed at EVP_PKEY_assign_DSA.");
            }
        } else {
            ORRIN_RAISEF(ErrorCode::UNSUPPORTED, "Unsupported key algorithm: %u.", type);
        }
    } catch (...) {
        EVP_PKEY_free(pkey);
        ENGINE_free(engine);
        throw;
    }
    ENGINE_free(engine);
    return pkey;
}

int OpensslEngine::encryptWithRsaPrivateKey(int length, const unsigned char* in, unsigned char* out, RSA* rsa,
                                            int padding)
{
    if (length < 0 || in == nullptr || out == nullptr || rsa == nullptr) {
        recordFailure(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
        return -1;
    }
    // Only the paddings of a private encryption are served; any other number
    // (2, the SSLv23 padding that OpenSSL 3.0 no longer knows, included) is
    // refused before the key is touched.
    if (padding != RSA_PKCS1_PADDING && padding != RSA_NO_PADDING) {
        recordUnsupportedPadding(padding);
        return -1;
    }
    const RsaUtil::PADDING mapped = padding == RSA_PKCS1_PADDING ? RsaUtil::PKCS1_V15 : RsaUtil::NONE;
    try {
        TakenRsaKey taken;
        if (!takeRsaPrivateKey(rsa, taken))
            return -1;
        const Bytes result =
            RsaUtil::encryptByPrivateKey(cbytes(in, static_cast<uint32_t>(length)), taken.privateKey, mapped);
        return copyRsaResult(result, out, rsa);
    } catch (...) {
        return -1;
    }
}

int OpensslEngine::decryptWithRsaPrivateKey(int length, const unsigned char* in, unsigned char* out, RSA* rsa,
                                            int padding)
{
    if (length < 0 || in == nullptr || out == nullptr || rsa == nullptr) {
        recordFailure(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
        return -1;
    }
    if (padding != RSA_PKCS1_PADDING) {
        recordUnsupportedPadding(padding);
        return -1;
    }
    try {
        const cbytes input(in, static_cast<uint32_t>(length));
        TakenRsaKey taken = takeRsaBinding(rsa, false);
        if (taken.key.isNull()) {
            recordFailure(ErrorCode::NOT_FOUND, "No cipher key in the key.");
            return -1;
        }
        // The key's decryptor when the selector finds one, otherwise the
        // decoded private key, so that a key whose providers offer no RSA
        // decryption still serves the TLS key exchange.
        FilterPtr decryptor = taken.key->createDecryptor(AlgId(AlgId::RSA));
        if (!decryptor.isNull())
            return copyRsaResult(decryptor->computeToBytes(input.data, input.length), out, rsa);
        if (!takeRsaPrivateKey(rsa, taken))
            return -1;
        return copyRsaResult(RsaUtil::decryptByPrivateKey(input, taken.privateKey, RsaUtil::PKCS1_V15), out, rsa);
    } catch (...) {
        return -1;
    }
}

int OpensslEngine::signWithRsaPrivateKey(int type, const unsigned char* digest, unsigned int digestLength,
                                         unsigned char* signature, unsigned int* signatureLength, const RSA* rsa)
{
    if (digest == nullptr || signature == nullptr || signatureLength == nullptr || rsa == nullptr) {
        recordFailure(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
        return -1;
    }
    try {
        // Signatures go through the key's hashed signer, so that a key whose
        // provider signs keeps signing there; the decoded key is not needed.
        CipherKeyPtr key = takeRsaBinding(rsa, false).key;
        if (key.isNull()) {
            recordFailure(ErrorCode::NOT_FOUND, "No cipher key in the key.");
            return -1;
        }
        const AlgId::ALG alg = signatureAlgOf(type);
        if (alg == AlgId::UNKNOWN) {
            ORRIN_REPORTF(2, ErrorCode::UNSUPPORTED, "Unsupported algorithm: %u.", static_cast<uint32_t>(type));
            return -1;
        }
        AccumulatorPtr signer = key->getHashedSigner(AlgId(alg));
        const Bytes result = signer->computeToBytes(digest, digestLength);
        if (result.length() > static_cast<uint32_t>(RSA_size(rsa))) {
            recordFailure(ErrorCode::INVALID_ARGUMENT, "The key's result does not fit the RSA object.");
            return -1;
        }
        std::memcpy(signature, result.data(), result.length());
        *signatureLength = result.length();
        return 1;
    } catch (...) {
        return -1;
    }
}

DSA_SIG* OpensslEngine::signWithDsaPrivateKey(const unsigned char* digest, int digestLength, DSA* dsa)
{
    if (dsa == nullptr || digest == nullptr || digestLength < 0) {
        recordFailure(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
        return nullptr;
    }
    DSA_SIG* result = nullptr;
    try {
        CipherKeyPtr key = dsaBinding(dsa);
        if (key.isNull()) {
            recordFailure(ErrorCode::NOT_FOUND, "No cipher key in the key.");
            return nullptr;
        }
        AccumulatorPtr signer = key->getHashedSigner(AlgId(AlgId::DSA_WITH_SHA1));
        const DssSigValue value(signer->computeToBytes(digest, static_cast<uint32_t>(digestLength)));
        BigNumGuard r(OpensslUtil::toOpensslBigNum(value.getR()));
        BigNumGuard s(OpensslUtil::toOpensslBigNum(value.getS()));
        result = DSA_SIG_new();
        if (result == nullptr || DSA_SIG_set0(result, r.value, s.value) != 1) {
            DSA_SIG_free(result);
            return nullptr;
        }
        r.release();
        s.release();
        return result;
    } catch (...) {
        return nullptr;
    }
}

int OpensslEngine::finishRsaKey(RSA* rsa)
{
    RsaKeyBinding* binding = nullptr;
    {
        ScopedLock guard(*System::getInstance());
        binding = static_cast<RsaKeyBinding*>(RSA_get_ex_data(rsa, OpensslSystem::g_rsaKeyIndex));
        RSA_set_ex_data(rsa, OpensslSystem::g_rsaKeyIndex, nullptr);
    }
    // Wipes the decoded private key unless an operation still holds it;
    // the last of them wipes it then.
    delete binding;
    return 1;
}

int OpensslEngine::finishDsaKey(DSA* dsa)
{
    CipherKeyPtr* binding = nullptr;
    {
        ScopedLock guard(*System::getInstance());
        binding = static_cast<CipherKeyPtr*>(DSA_get_ex_data(dsa, OpensslSystem::g_dsaKeyIndex));
        DSA_set_ex_data(dsa, OpensslSystem::g_dsaKeyIndex, nullptr);
    }
    delete binding;
    return 1;
}

} // namespace orrin
