// libFuzzer target for the key and signature decoders: public-key
// information with its typed views and key size, PKCS#8 private keys with
// their typed pairs, PKCS#1 keys, DigestInfo and Dss-Sig-Value. Any input
// must end in a recoverable format error (class 0x2xxxx) or a decoded
// structure, never in a crash, a hang or a logic error; whatever decodes is
// encoded again, and that DER must decode and encode to itself.

#include "fuzz_round_trip.h"
#include "orrin_dh2_subject_public_key_info.h"
#include "orrin_dss_sig_value.h"
#include "orrin_dsa_subject_public_key_info.h"
#include "orrin_exception.h"
#include "orrin_pkcs1_rsa_private_key.h"
#include "orrin_pkcs1_rsa_public_key.h"
#include "orrin_pkcs7_digest_info.h"
#include "orrin_pkcs8_dh2_private_key.h"
#include "orrin_pkcs8_dh_private_key.h"
#include "orrin_pkcs8_dsa_private_key.h"
#include "orrin_pkcs8_private_key.h"
#include "orrin_pkcs8_rsa_private_key.h"
#include "orrin_rsa_subject_public_key_info.h"
#include "orrin_spki_util.h"
#include "orrin_subject_public_key_info.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Public values are computed only for small moduli: a modular power over
// a prime of fuzzer-chosen size would count as a hang.
constexpr uint32_t MAX_MODULUS_OCTETS = 64;

void useSpki(const orrin::SubjectPublicKeyInfo& spki)
{
    fuzz::calmly([&] { orrin::SpkiUtil::describeKey(spki); });
    fuzz::calmly([&] { orrin::RsaSubjectPublicKeyInfo view(spki); });
    fuzz::calmly([&] { orrin::DsaSubjectPublicKeyInfo view(spki); });
    fuzz::calmly([&] { orrin::Dh2SubjectPublicKeyInfo view(spki); });
    spki.getPublicKeyId();
}

template <class Pair>
void usePair(const orrin::Pkcs8PrivateKey& pkcs8)
{
    fuzz::calmly([&] {
        const Pair pair(pkcs8);
        pair.toPkcs8().toDer();
        const orrin::BigInt& p = pair.getParams().getP();
        if (p.getByteLength(false) <= MAX_MODULUS_OCTETS)
            pair.toSpki().toDer();
    });
}

void usePkcs8(const orrin::Pkcs8PrivateKey& pkcs8)
{
    fuzz::calmly([&] {
        const orrin::Pkcs8RsaPrivateKey pair(pkcs8);
        pair.toPkcs8().toDer();
        pair.toSpki().toDer();
    });
    usePair<orrin::Pkcs8DsaPrivateKey>(pkcs8);
    usePair<orrin::Pkcs8DhPrivateKey>(pkcs8);
    usePair<orrin::Pkcs8Dh2PrivateKey>(pkcs8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0xFFFF)
        return 0;
    const orrin::cbytes input(data, static_cast<uint32_t>(size));

    fuzz::roundTrip<orrin::SubjectPublicKeyInfo>(input);
    fuzz::roundTrip<orrin::Pkcs8PrivateKey>(input);
    fuzz::roundTrip<orrin::Pkcs1RsaPrivateKey>(input);
    fuzz::roundTrip<orrin::Pkcs1RsaPublicKey>(input);
    fuzz::roundTrip<orrin::Pkcs7DigestInfo>(input);
    fuzz::roundTrip<orrin::DssSigValue>(input);

    orrin::SubjectPublicKeyInfo spki;
    if (fuzz::calmly([&] { spki.fromBer(input); }))
        useSpki(spki);
    orrin::Pkcs8PrivateKey pkcs8;
    if (fuzz::calmly([&] { pkcs8.fromBer(input); }))
        usePkcs8(pkcs8);
    return 0;
}
