/*
 * Tests IntellPkiEntity across several behaviours: what an empty entity reports and raises, RSA
 * key-pair generation from an exactly matched type string, key regeneration on a self-signed
 * entity, copy and assignment, parsing validity text into notBefore and notAfter times, and
 * choosing a signature algorithm for a private key. Most tests start from the one RSA entity that
 * rsaEntity() builds lazily. Tests that need a certificate derive a self-signed entity from it
 * with the validity text ",1y". Times are compared as Julian seconds, and julian() builds the
 * expected values the same way the entity's Time values are read.
 */
#include "orrin_intell_pki_entity.h"

#include "orrin_error_codes.h"
#include "orrin_raw_symmetric_cipher_key.h"
#include "orrin_time.h"

#include "expect_raise.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using orrin::AlgId;
using orrin::CrmfOptionalValidity;
using orrin::IntellPkiEntity;
using orrin::Time;
using test_support::expectRaise;

// Converts a calendar date and time to Julian seconds through a scratch Time. The hour, minute and
// second default to 0, which matches validity texts that give no time of day, such as "2020,1d".
int64_t julian(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0, int32_t second = 0)
{
    Time time;
    return time.fromDateTime(year, month, day, hour, minute, second).getJulianSecond();
}

// One small RSA pair for the whole program: the behaviour under test does
// not depend on the size, and a 2048-bit pair is what the oracle test makes.
const IntellPkiEntity& rsaEntity()
{
    // A function-local static is initialised once by the lambda, so key generation runs a single
    // time per test program. Callers get a const reference and must work on a copy, for example
    // one made by createSelfSignedEntity, before changing anything.
    static const IntellPkiEntity entity = [] {
        IntellPkiEntity made;
        made.generateKeyPair("RSA", 1024);
        return made;
    }();
    return entity;
}

TEST(IntellPkiEntityTest, NewEntityHoldsNothing)
{
    const IntellPkiEntity entity;
    EXPECT_FALSE(entity.hasPrivateKey());
    EXPECT_FALSE(entity.hasPublicKey());
    EXPECT_FALSE(entity.hasKeyPair());
    EXPECT_FALSE(entity.hasCert());
    EXPECT_FALSE(entity.hasExtensions());
    EXPECT_EQ(0u, entity.getName().size());
    // expectRaise compares the message text exactly, so each expected string must match the raised
    // one character for character.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This pki entity doesn't have public key.",
                [&] { entity.getPublicKey(); });
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This pki entiry doesn't have the certificate.",
                [&] { entity.getCert(); });
    // On an empty entity, getPrivateCert raises the private-key message. With a key but no
    // certificate it raises the certificate message instead, so the private key is checked first.
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This pki entity doesn't have private key.",
                [&] { entity.getPrivateCert(); });
}

TEST(IntellPkiEntityTest, RsaPairGivesKeysButNoCertificate)
{
    const IntellPkiEntity& entity = rsaEntity();
    EXPECT_TRUE(entity.hasPrivateKey());
    EXPECT_TRUE(entity.hasPublicKey());
    EXPECT_TRUE(entity.hasKeyPair());
    EXPECT_FALSE(entity.hasCert());
    EXPECT_EQ(AlgId::RSA, entity.getPublicKey().getAlgorithm().getAlg());
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This pki entity doesn't have the certificate.",
                [&] { entity.getPrivateCert(); });
}

TEST(IntellPkiEntityTest, KeyTypeIsComparedExactly)
{
    IntellPkiEntity entity;
    // A null type is reported as a missing argument, and only a non-null string reaches the type
    // comparison.
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "KeyType is required.",
                [&] { entity.generateKeyPair(nullptr, 1024); });
    // Each string differs from "RSA" by letter case, a trailing space, emptiness or a different
    // algorithm name, and each one is refused as UNSUPPORTED with the text quoted. The check at
    // the end shows that no refused attempt leaves a key pair behind.
    for (const char* type : {"ECDSA", "rsa", "RSA ", "", "Dh"}) {
        SCOPED_TRACE(type);
        expectRaise(orrin::ErrorCode::UNSUPPORTED, ("Unsupported keyType: '" + std::string(type) + "'").c_str(),
                    [&] { entity.generateKeyPair(type, 1024); });
    }
    EXPECT_FALSE(entity.hasKeyPair());
}

TEST(IntellPkiEntityTest, NewPairKeepsTheCertificateFlagAndReplacesTheKeys)
{
    IntellPkiEntity entity = rsaEntity().createSelfSignedEntity(",1y");
    const orrin::Bytes oldKey = entity.getPublicKey().toDer();
    // Regenerating with 512 bits replaces both keys, yet hasCert stays true even though the
    // certificate was made for the old key.
    entity.generateKeyPair("RSA", 512);
    EXPECT_TRUE(entity.hasCert());
    EXPECT_TRUE(entity.hasPrivateKey());
    EXPECT_FALSE(entity.getPublicKey().toDer() == oldKey);
}

TEST(IntellPkiEntityTest, CopiesShareTheCipherKeyAndAssignmentCopiesEverything)
{
    const IntellPkiEntity issued = rsaEntity().createSelfSignedEntity(",1y");
    IntellPkiEntity assigned;
    assigned = issued;
    // Assigns the entity to itself through a reference, and the checks below require it to still
    // hold its certificate and key afterwards.
    IntellPkiEntity& self = assigned;
    assigned = self;
    const IntellPkiEntity copied(issued);
    for (const IntellPkiEntity* entity : {static_cast<const IntellPkiEntity*>(&assigned), &copied}) {
        EXPECT_TRUE(entity->hasCert());
        EXPECT_TRUE(entity->hasPrivateKey());
        EXPECT_TRUE(entity->getCert().getDer() == issued.getCert().getDer());
        // peek compares the raw pointers, so the copies share the issuer's private key object
        // rather than holding duplicates.
        EXPECT_EQ(issued.getPrivateCert().getPrivateKey().peek(), entity->getPrivateCert().getPrivateKey().peek());
    }
}

TEST(IntellPkiEntityTest, ValidityTextWithStartAndDuration)
{
    struct Case {
        const char* text;
        int64_t notBefore;
        int64_t notAfter;
    };
    // Worked cases: 2020-02-29 plus one year clamps to 2021-02-28. A year alone means 1 January. A
    // lone hour such as "5" sets only the hour. An empty duration after the comma makes notAfter
    // equal notBefore.
    const Case cases[] = {
        {"2020/2/29,1y", julian(2020, 2, 29), julian(2021, 2, 28)},
        {"2020,1d", julian(2020, 1, 1), julian(2020, 1, 2)},
        {"2020/01/02 03:04:05,1d", julian(2020, 1, 2, 3, 4, 5), julian(2020, 1, 3, 3, 4, 5)},
        {"2020/3/4 5,", julian(2020, 3, 4, 5), julian(2020, 3, 4, 5)},
        {"2020/3/4 5:6,2m", julian(2020, 3, 4, 5, 6), julian(2020, 5, 4, 5, 6)},
        // Days first, then years, then months: 2019-01-29 + 3 days is
        // 2019-02-01, + 1 year 2020-02-01, + 2 months 2020-04-01.
        {"2019/1/29,1y2m3d", julian(2019, 1, 29), julian(2020, 4, 1)},
        // A month end: 2021-01-31 + 1 month is 2021-02-28.
        {"2021/1/31,1m", julian(2021, 1, 31), julian(2021, 2, 28)},
        {"2020/1/1,0y0m0d", julian(2020, 1, 1), julian(2020, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const CrmfOptionalValidity validity = IntellPkiEntity::buildValidityPeriod(c.text);
        EXPECT_TRUE(validity.hasFields(CrmfOptionalValidity::NOT_BEFORE | CrmfOptionalValidity::NOT_AFTER));
        EXPECT_EQ(c.notBefore, validity.getNotBefore().getJulianSecond());
        EXPECT_EQ(c.notAfter, validity.getNotAfter().getJulianSecond());
    }
}

TEST(IntellPkiEntityTest, ValidityTextWithoutStartBeginsNow)
{
    struct Case {
        const char* text;
        int32_t years;
        int32_t months;
    };
    // With no start, notBefore is the current time, bracketed here by readings taken before and
    // after the call. The "," case has a zero duration.
    for (const Case& c : {Case{",1y", 1, 0}, Case{",2m", 0, 2}, Case{",", 0, 0}}) {
        SCOPED_TRACE(c.text);
        const int64_t before = Time::now().getJulianSecond();
        const CrmfOptionalValidity validity = IntellPkiEntity::buildValidityPeriod(c.text);
        const int64_t after = Time::now().getJulianSecond();
        const Time& start = validity.getNotBefore();
        EXPECT_LE(before, start.getJulianSecond());
        EXPECT_GE(after, start.getJulianSecond());
        Time expected = start;
        expected.addYears(c.years).addMonths(c.months);
        EXPECT_EQ(expected.getJulianSecond(), validity.getNotAfter().getJulianSecond());
    }
}

TEST(IntellPkiEntityTest, ValidityTextSyntaxErrors)
{
    expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, "Validity string is required.",
                [] { IntellPkiEntity::buildValidityPeriod(nullptr); });
    // Each text breaks the grammar in one way. Examples are a number with no unit, units out of
    // the y-m-d order, a missing comma, trailing characters or a trailing space, an empty or
    // leading date part, a unit with no number, four time fields, a year count above 32 bits, a
    // year of 4294967295, a second comma and a trailing bare number.
    const char* texts[] = {
        ",5", ",2m1y", "1y", "2020/1/1x,1y", ",1y ", "", "2020", "2020/,1y", "/2020,1y", ",y", ",1d1y",
        "2020/1/1 1:2:3:4,1y", ",4294967296y", "4294967295,1y", "2020/1/1 1:2:3,1y,", ",1y2m3d4",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expectRaise(orrin::ErrorCode::MALFORMED_TEXT,
                    ("Invalid validity syntax: '" + std::string(text) + "'").c_str(),
                    [&] { IntellPkiEntity::buildValidityPeriod(text); });
    }
}

TEST(IntellPkiEntityTest, SignatureAlgorithmByKeyType)
{
    // Holding the smart pointer in key keeps the private key alive while rsa refers to it.
    const orrin::CipherKeyPtr key = rsaEntity().createSelfSignedEntity(",1y").getPrivateCert().getPrivateKey();
    orrin::CipherKey& rsa = *key;
    const AlgId sha256(AlgId::SHA2_256_WITH_RSA);
    const AlgId dsa(AlgId::DSA_WITH_SHA1);
    // With no request, an RSA key gets SHA1_WITH_RSA. A requested RSA algorithm is kept, and a DSA
    // request falls back to SHA1_WITH_RSA with that identifier's default parameters.
    EXPECT_EQ(AlgId::SHA1_WITH_RSA, IntellPkiEntity::selectSignatureAlgorithm(rsa, nullptr).getAlg());
    EXPECT_EQ(AlgId::SHA2_256_WITH_RSA, IntellPkiEntity::selectSignatureAlgorithm(rsa, &sha256).getAlg());
    const AlgId chosen = IntellPkiEntity::selectSignatureAlgorithm(rsa, &dsa);
    EXPECT_EQ(AlgId::SHA1_WITH_RSA, chosen.getAlg());
    EXPECT_TRUE(chosen.getParams() == AlgId(AlgId::SHA1_WITH_RSA).getParams());

    orrin::RawSymmetricCipherKey symmetric(orrin::Bytes(reinterpret_cast<const uint8_t*>("0123456789abcdef"), 16));
    // A raw symmetric key is no private key, so it is refused as UNSUPPORTED.
    expectRaise(orrin::ErrorCode::UNSUPPORTED, "Unsupported private key: type = 0.",
                [&] { IntellPkiEntity::selectSignatureAlgorithm(symmetric, nullptr); });
}

} // namespace
