// The key pair: a copy of the public key beside a shared private key, and
// the refusal of a pair without a private key.

#include "orrin_alg_id.h"
#include "orrin_error_codes.h"
#include "orrin_pki_key_pair.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "orrin_subject_public_key_info.h"

#include "asn1_test_support.h"
#include "expect_raise.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using asn1_test::bytesOf;
using orrin::AlgId;
using orrin::CipherKeyPtr;
using orrin::PkiKeyPair;
using orrin::SubjectPublicKeyInfo;

// A key that tells when it is destroyed.
class TrackedKey : public orrin::RawSymmetricCipherKey {
public:
    explicit TrackedKey(bool* destroyed) : RawSymmetricCipherKey(bytesOf("01 02 03 04")), destroyed(destroyed) {}
    ~TrackedKey() override { *destroyed = true; }

private:
    bool* destroyed;
};

SubjectPublicKeyInfo rsaSpki()
{
    return SubjectPublicKeyInfo(AlgId(AlgId::RSA), bytesOf("30 09 02 02 00 C5 02 03 01 00 01"));
}

TEST(PkiKeyPair, CopiesThePublicKeyAndSharesThePrivateKey)
{
    bool destroyed = false;
    CipherKeyPtr key(new TrackedKey(&destroyed));
    SubjectPublicKeyInfo spki = rsaSpki();
    {
        const PkiKeyPair pair(spki, key);
        spki.setSubjectPublicKey(bytesOf("05 00"));
        EXPECT_TRUE(pair.getPublicKey().equals(rsaSpki()));
        EXPECT_TRUE(pair.getPrivateKey() == key);

        // The pair keeps the key alive after every other holder let go.
        key = CipherKeyPtr();
        EXPECT_FALSE(destroyed);
        EXPECT_FALSE(pair.getPrivateKey().isNull());
    }
    EXPECT_TRUE(destroyed);
}

TEST(PkiKeyPair, EmptyPrivateKeyIsRefused)
{
    std::unique_ptr<PkiKeyPair> pair;
    test_support::expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr,
                              [&] { pair.reset(new PkiKeyPair(rsaSpki(), CipherKeyPtr())); });
    EXPECT_EQ(pair, nullptr);
}

} // namespace
