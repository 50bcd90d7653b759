// The standard provider's hashers and keyed hashers: which identifiers and
// keys it serves, and that it declines the others without raising.

#include "cipher_key_test_support.h"
#include "orrin_alg_id.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "orrin_std_csp.h"

#include <gtest/gtest.h>

using namespace orrin;

namespace {

// An exportable key of any type, for the keyed-hasher conditions.
class TypedKey : public crypto_test::PlainTestKey {
public:
    // Reports the given type and export flag, and exports the same ten bytes whatever the type, so
    // only the type, the flag and the identifier can steer the provider's choice in the tests
    // below.
    TypedKey(TYPE kind, bool exportable) : kind(kind), exportable(exportable) {}
    TYPE getKeyType() const override { return kind; }
    bool isExportable() const override { return exportable; }
    Bytes exportKey() const override { return Bytes(reinterpret_cast<const uint8_t*>("0123456789"), 10); }

private:
    TYPE kind;
    bool exportable;
};

} // namespace

// Each row is asked of createHasher: a size of 0 expects an empty pointer, any other size expects
// a hasher of that many digest bytes.
TEST(StdCsp, HashersByDigestNumberOnly)
{
    StdCsp csp;
    struct Row {
        AlgId::ALG alg;
        uint32_t size; // 0: declined
    };
    const Row rows[] = {{AlgId::MD2, 16},      {AlgId::MD4, 0},       {AlgId::MD5, 16},      {AlgId::SHA1, 20},
                        {AlgId::SHA2_224, 28}, {AlgId::SHA2_256, 32}, {AlgId::SHA2_384, 48}, {AlgId::SHA2_512, 64},
                        {AlgId::HMAC_WITH_SHA1, 0}, {AlgId::SHA1_WITH_RSA, 0}, {AlgId::MD5_SHA1, 0}, {AlgId::UNKNOWN, 0}};
    for (const Row& row : rows) {
        // The identifier is traced as a number so a failing row can be told apart from the others.
        SCOPED_TRACE(static_cast<int>(row.alg));
        HasherPtr hasher = csp.createHasher(AlgId(row.alg));
        if (row.size == 0) {
            EXPECT_TRUE(hasher.isNull());
        } else {
            ASSERT_FALSE(hasher.isNull());
            EXPECT_EQ(row.size, hasher->size());
            // The second hasher is a temporary compared by address only, so two requests for the
            // same identifier must yield two distinct objects.
            EXPECT_NE(hasher.peek(), csp.createHasher(AlgId(row.alg)).peek());
        }
    }
}

// Only the combination of a symmetric type, an exportable key and an HMAC-SHA1 identifier yields a
// keyed hasher; changing any one of the three gives an empty pointer.
TEST(StdCsp, KeyedHasherOnlyForExportableSymmetricKeysAndHmacSha1)
{
    StdCsp csp;
    const AlgId hmac(AlgId::HMAC_WITH_SHA1);
    EXPECT_FALSE(csp.createKeyedHasher(TypedKey(CipherKey::SYMMETRIC, true), hmac).isNull());
    EXPECT_TRUE(csp.createKeyedHasher(TypedKey(CipherKey::SYMMETRIC, false), hmac).isNull());
    EXPECT_TRUE(csp.createKeyedHasher(TypedKey(CipherKey::SYMMETRIC, true), AlgId(AlgId::SHA1)).isNull());
    // Every asymmetric type is declined even when exportable, so the type check does not depend on
    // the export flag.
    for (CipherKey::TYPE kind : {CipherKey::RSA_PRIVATE, CipherKey::RSA_PUBLIC, CipherKey::DSA_PRIVATE, CipherKey::DH_PRIVATE})
        EXPECT_TRUE(csp.createKeyedHasher(TypedKey(kind, true), hmac).isNull()) << kind;

    // Parameters of the identifier are not looked at.
    RawSymmetricCipherKey key(Bytes(reinterpret_cast<const uint8_t*>("secret"), 6));
    const uint8_t data[] = {1, 2, 3};
    HasherPtr plain = csp.createKeyedHasher(key, hmac);
    // The second HMAC-SHA1 identifier, carrying extra bytes, must produce the same MAC over the
    // same data as the plain one.
    HasherPtr withParams = csp.createKeyedHasher(key, AlgId(AlgId::HMAC_WITH_SHA1_2, Bytes(data, 3)));
    EXPECT_EQ(plain->computeToBytes(data, 3), withParams->computeToBytes(data, 3));
}
