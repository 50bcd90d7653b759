#include "orrin_std_csp.h"

#include "orrin_alg_id.h"
#include "orrin_digest_util.h"
#include "orrin_hmac_filter.h"
#include "orrin_sha1_hasher.h"

namespace orrin {

StdCsp::~StdCsp() = default;

FilterPtr StdCsp::createEncryptor(const CipherKey&, const AlgId&)
{
    return FilterPtr();
}

FilterPtr StdCsp::createDecryptor(const CipherKey&, const AlgId&)
{
    return FilterPtr();
}

AccumulatorPtr StdCsp::createSigner(const CipherKey&, const AlgId&)
{
    return AccumulatorPtr();
}

AccumulatorPtr StdCsp::createHashedSigner(const CipherKey&, const AlgId&)
{
    return AccumulatorPtr();
}

VerifierPtr StdCsp::createVerifier(const CipherKey&, const AlgId&)
{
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

} // namespace orrin
