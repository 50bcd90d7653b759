/*
 * Tests the ALG_MAP table and the AlgId object. The table rows must be sorted by ALG number with
 * unique OIDs, and each OID must match what pyasn1 makes of the row's dotted text. Each row must
 * also be reachable by number, name and OID. AlgId objects are decoded through decoded, then
 * re-encoded, copied, compared with equals and converted with toAlgId, and every malformed input
 * must fail with one message. AlgIdUtil's lookup from a combined algorithm to its digest and
 * cipher parts is checked against one table. The check covers both the Calmly form, which yields
 * UNKNOWN, and the form that fails with NOT_FOUND.
 */
#include "prerequisite.h"
#include "orrin_alg_id.h"
#include "orrin_alg_id_util.h"
#include "orrin_error_codes.h"

#include "asn1_test_support.h"
#include "outside_tool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using asn1_test::bytesOf;
using asn1_test::failureOf;
using asn1_test::hexOf;
using orrin::AlgId;
using orrin::AlgIdUtil;

// Builds octets from the hex text and decodes a fresh AlgId. A decode failure propagates to the
// caller, which the malformed-input test catches with failureOf.
AlgId decoded(const std::string& hex)
{
    const orrin::Bytes der = bytesOf(hex);
    AlgId id;
    id.fromBer(orrin::cbytes(der));
    return id;
}

// Returns hex of the OID content octets only, with no tag or length. Table rows store OIDs in this
// form, and the Python script prints the same.
std::string oidHex(const orrin::cbytes& oid)
{
    return hexOf(oid.data, oid.length);
}

const char SHA1_WITH_RSA_BARE[] = "30 0B 06 09 2A 86 48 86 F7 0D 01 01 05";
const char SHA1_WITH_RSA_NULL[] = "30 0D 06 09 2A 86 48 86 F7 0D 01 01 05 05 00";

// Requires alg values to rise strictly, skip 48 and end at 62, with every OID inserted only once.
// The name set must come out one smaller than the row count.
TEST(AlgIdTable, RowsAreInAlgorithmOrderWithUniqueOidsAndNames)
{
    std::set<std::string> oids;
    std::set<std::string> names;
    int previous = -1;
    for (const AlgId::MapEntry& row : AlgId::ALG_MAP) {
        EXPECT_GT(static_cast<int>(row.alg), previous);
        EXPECT_NE(row.alg, 48);
        previous = row.alg;
        EXPECT_TRUE(oids.insert(oidHex(orrin::cbytes(row.oid, row.oidLength))).second) << row.dotted;
        names.insert(row.name);
    }
    EXPECT_EQ(previous, 62);
    // Rows 8 and 9 are one algorithm under two OIDs, so one name is shared.
    EXPECT_EQ(names.size(), AlgId::ALG_MAP_SIZE - 1);
}

// The content octets of every row are what an independent ASN.1 library
// makes of the row's dotted text.
TEST(AlgIdTable, OidOctetsMatchPyasn1)
{
    // Without python the test is reported as a missing prerequisite rather than a failure.
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "no " << outside_tool::PYTHON;
    std::vector<std::string> dotted;
    for (const AlgId::MapEntry& row : AlgId::ALG_MAP)
        dotted.push_back(row.dotted);
    // The script reads the dotted OIDs from stdin and DER-encodes each one. It drops the tag and
    // length octets and prints the rest in hexOf's format, so output line i lines up with table
    // row i.
    const std::string script =
        "import sys\n"
        "from pyasn1.type import univ\n"
        "from pyasn1.codec.der import encoder\n"
        "for line in sys.stdin.read().split():\n"
        "    der = encoder.encode(univ.ObjectIdentifier(line))\n"
        "    print(' '.join('%02X' % b for b in der[2:]))\n";
    outside_tool::TempFile program(script);
    const outside_tool::Run run =
        outside_tool::runCommand(std::string(outside_tool::PYTHON) + " " + program.path, outside_tool::joinLines(dotted));
    // A missing pyasn1 is told apart from other failures only by its error text; any other nonzero
    // status fails the test.
    if (run.status != 0 && run.error.find("No module named") != std::string::npos)
        MISSING_PREREQUISITE() << "pyasn1 is not installed";
    ASSERT_EQ(run.status, 0) << run.error;
    const std::vector<std::string> expected = outside_tool::splitLines(run.output);
    // The counts must agree before the indexed loop, so that expected[i] stays in range.
    ASSERT_EQ(expected.size(), AlgId::ALG_MAP_SIZE);
    for (uint32_t i = 0; i < AlgId::ALG_MAP_SIZE; ++i) {
        const AlgId::MapEntry& row = AlgId::ALG_MAP[i];
        EXPECT_EQ(oidHex(orrin::cbytes(row.oid, row.oidLength)), expected[i]) << row.dotted;
    }
}

TEST(AlgIdTable, LookupsByNumberNameAndOid)
{
    for (const AlgId::MapEntry& row : AlgId::ALG_MAP) {
        const orrin::cbytes oid(row.oid, row.oidLength);
        // Rows 8 and 9 share a name, so the name finds the first of them.
        const AlgId::MapEntry* byName = AlgId::findByName(row.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_STREQ(byName->name, row.name);
        // Lookup by OID and lookup by number must return this very row, compared by address, while
        // lookup by name is checked only by name.
        EXPECT_EQ(AlgId::findByOid(oid), &row);
        EXPECT_EQ(AlgId::findByAlg(row.alg), &row);
        EXPECT_EQ(AlgId::findOid(row.alg).data, row.oid);
        EXPECT_STREQ(AlgId::getAlgName(row.alg), row.name);
    }
    const orrin::Bytes sha1 = bytesOf("2B 0E 03 02 1A");
    ASSERT_NE(AlgId::findByOid(orrin::cbytes(sha1)), nullptr);
    EXPECT_EQ(AlgId::findByOid(orrin::cbytes(sha1))->alg, AlgId::SHA1);
    // The same OID without its last octet finds nothing, so matching needs the whole length and
    // not a prefix.
    EXPECT_EQ(AlgId::findByOid(orrin::cbytes(sha1.data(), sha1.length() - 1)), nullptr);
    EXPECT_EQ(AlgId::findByName("no-such-algorithm"), nullptr);
    EXPECT_EQ(AlgId::findByName(nullptr), nullptr);
    // MD5_SHA1 has a row but no OID, so findOid gives zero length.
    EXPECT_EQ(AlgId::findOid(AlgId::MD5_SHA1).length, 0u);
    // 48 is skipped in the table, and 63 and 64 lie past its last value, so all three read as
    // unknown.
    for (int alg : {48, 63, 64})
        EXPECT_STREQ(AlgId::getAlgName(static_cast<AlgId::ALG>(alg)), "unknown");
    EXPECT_STRNE(AlgId::getAlgName(AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC),
                 AlgId::getAlgName(AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC));
}

// A default AlgId is UNKNOWN with no parameters. Both getAlgOid and toDer fail with NOT_FOUND, so
// it cannot be encoded.
TEST(AlgId, DefaultHasNoOid)
{
    const AlgId id;
    EXPECT_EQ(id.getAlg(), AlgId::UNKNOWN);
    EXPECT_FALSE(id.hasParams());
    const auto noOid = failureOf([&] { id.getAlgOid(); });
    EXPECT_EQ(noOid.code, orrin::ErrorCode::NOT_FOUND);
    EXPECT_EQ(noOid.message, "Algorithm is not found.");
    EXPECT_EQ(failureOf([&] { id.toDer(); }).message, "Algorithm is not found.");
}

TEST(AlgId, RsaEncryptionEncodesWithNull)
{
    // The one-argument RSA form still encodes a NULL. SHA1 given empty Bytes reports parameters
    // present yet encodes nothing after the OID.
    EXPECT_EQ(hexOf(AlgId(AlgId::RSA).toDer()), "30 0D 06 09 2A 86 48 86 F7 0D 01 01 01 05 00");
    AlgId present(AlgId::SHA1, orrin::Bytes());
    EXPECT_TRUE(present.hasParams());
    EXPECT_EQ(hexOf(present.toDer()), "30 07 06 05 2B 0E 03 02 1A");
}

TEST(AlgId, DecodesWithAndWithoutParametersAndEncodesBackUnchanged)
{
    const AlgId bare = decoded(SHA1_WITH_RSA_BARE);
    EXPECT_EQ(bare.getAlg(), AlgId::SHA1_WITH_RSA);
    EXPECT_FALSE(bare.hasParams());
    EXPECT_EQ(hexOf(bare.toDer()), SHA1_WITH_RSA_BARE);

    const AlgId withNull = decoded(SHA1_WITH_RSA_NULL);
    EXPECT_EQ(withNull.getAlg(), AlgId::SHA1_WITH_RSA);
    EXPECT_EQ(hexOf(withNull.getParams()), "05 00");
    EXPECT_EQ(hexOf(withNull.toDer()), SHA1_WITH_RSA_NULL);
    // Absent parameters and a NULL stay distinct on re-encoding, yet equals treats them as equal
    // in both directions.
    EXPECT_TRUE(withNull.equals(bare));
    EXPECT_TRUE(bare.equals(withNull));

    // Decoding again into a used object drops its earlier parameters.
    AlgId reused = withNull;
    reused.fromBer(orrin::cbytes(bytesOf(SHA1_WITH_RSA_BARE)));
    EXPECT_FALSE(reused.hasParams());
    EXPECT_TRUE(reused.getParams().isEmpty());
}

TEST(AlgId, UnknownOidIsKeptAndOutlivesItsSource)
{
    std::unique_ptr<AlgId> source(new AlgId(decoded("30 04 06 02 2A 03")));
    // The Bytes from bytesOf is gone once this statement ends, so the later reads check that
    // setOid kept its own octets. The copy and the assignment must keep theirs after the source is
    // deleted.
    source->setOid(orrin::cbytes(bytesOf("2A 03 04")));
    EXPECT_EQ(source->getAlg(), AlgId::UNKNOWN);
    const AlgId copy(*source);
    AlgId assigned;
    assigned = *source;
    source.reset();
    EXPECT_EQ(oidHex(copy.getAlgOid()), "2A 03 04");
    EXPECT_EQ(oidHex(assigned.getAlgOid()), "2A 03 04");
    // An unknown OID with an INTEGER parameter still round-trips unchanged.
    EXPECT_EQ(hexOf(decoded("30 08 06 03 2A 03 04 02 01 07").toDer()), "30 08 06 03 2A 03 04 02 01 07");

    // A known OID set afterwards takes its row and leaves the own copy.
    AlgId known = copy;
    known.setOid(AlgId::findOid(AlgId::MD5));
    EXPECT_EQ(known.getAlg(), AlgId::MD5);
    // After setAlg to an algorithm that has no OID, getAlgOid fails again, so the earlier MD5 OID
    // is not kept.
    known.setAlg(AlgId::MD5_SHA1);
    EXPECT_EQ(failureOf([&] { known.getAlgOid(); }).code, orrin::ErrorCode::NOT_FOUND);
}

TEST(AlgId, EqualityComparesOidsAndParameters)
{
    const orrin::Bytes iv = bytesOf("04 08 01 02 03 04 05 06 07 08");
    const orrin::Bytes otherIv = bytesOf("04 08 01 02 03 04 05 06 07 09");
    struct Case {
        AlgId a;
        AlgId b;
        bool equal;
    };
    // Absent parameters equal empty Bytes, but not an IV. The two HMAC SHA1 entries have distinct
    // OIDs, so they are unequal, and two default objects are equal.
    const Case cases[] = {
        {AlgId(AlgId::DES_CBC, iv), AlgId(AlgId::DES_CBC, iv), true},
        {AlgId(AlgId::DES_CBC, iv), AlgId(AlgId::DES_CBC, otherIv), false},
        {AlgId(AlgId::DES_CBC, iv), AlgId(AlgId::DES_CBC), false},
        {AlgId(AlgId::DES_CBC), AlgId(AlgId::DES_CBC, orrin::Bytes()), true},
        {AlgId(AlgId::HMAC_WITH_SHA1), AlgId(AlgId::HMAC_WITH_SHA1_2), false},
        {AlgId(AlgId::RSA), AlgId(AlgId::DSA), false},
        {AlgId(), AlgId(), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.a.equals(c.b), c.equal) << hexOf(c.a.getParams()) << " / " << hexOf(c.b.getParams());
}

TEST(AlgId, ToAlgIdRefusesRealParameters)
{
    EXPECT_EQ(AlgId(AlgId::SHA1).toAlgId(), AlgId::SHA1);
    EXPECT_EQ(decoded(SHA1_WITH_RSA_BARE).toAlgId(), AlgId::SHA1_WITH_RSA);
    // Real parameters make toAlgId fail, and the message reports the algorithm by its ALG number.
    const auto withIv = failureOf(
        [] { AlgId(AlgId::DES_EDE3_CBC, bytesOf("04 08 01 02 03 04 05 06 07 08")).toAlgId(); });
    EXPECT_EQ(withIv.code, orrin::ErrorCode::INVALID_ARGUMENT);
    EXPECT_EQ(withIv.message, "Unknown algorithm identifier: AlgId::ALG = 14.");
}

TEST(AlgId, MalformedInputIsRefused)
{
    const char* const cases[] = {
        "30 10 06 09 2A 86 48 86 F7 0D 01 01 05 05 00 02 01 00", // element after the parameters
        "30 02 05 00",                                           // no OID
        "31 0B 06 09 2A 86 48 86 F7 0D 01 01 05",                // SET, not SEQUENCE
        "30 0B 06 09 2A 86 48 86 F7 0D 01 01",                   // truncated
        "30 00",                                                 // empty
        "30 02 06 00",                                           // empty OID
    };
    // Each structural fault gives MALFORMED_DATA with one message. An octet after a complete
    // identifier is instead reported as incomplete input.
    for (const char* hex : cases) {
        const auto failure = failureOf([&] { decoded(hex); });
        EXPECT_EQ(failure.code, orrin::ErrorCode::MALFORMED_DATA) << hex << ": " << asn1_test::describe(failure);
        EXPECT_EQ(failure.message, "Invalid AlgorithmIdentifier") << hex;
    }
    const auto trailing = failureOf([] { decoded(std::string(SHA1_WITH_RSA_NULL) + " 00"); });
    EXPECT_EQ(trailing.code, orrin::ErrorCode::ASN1_MALFORMED);
    EXPECT_EQ(trailing.message, "Incomplete ASN.1");
}

TEST(AlgIdUtil, TablesEndWithTheirMarker)
{
    // Indices 31 and 43 are each table's closing row, with both fields UNKNOWN; adding rows moves
    // them.
    const AlgIdUtil::Pair& digestEnd = AlgIdUtil::DIGEST_MAP[31];
    const AlgIdUtil::Pair& encryptionEnd = AlgIdUtil::ENCRYPTION_MAP[43];
    EXPECT_EQ(digestEnd.alg, AlgId::UNKNOWN);
    EXPECT_EQ(digestEnd.applied, AlgId::UNKNOWN);
    EXPECT_EQ(encryptionEnd.alg, AlgId::UNKNOWN);
    EXPECT_EQ(encryptionEnd.applied, AlgId::UNKNOWN);
}

TEST(AlgIdUtil, AppliedAlgorithms)
{
    struct Case {
        AlgId::ALG alg;
        AlgId::ALG digest;
        AlgId::ALG encryption;
    };
    // Plain digests and ciphers map to themselves and HMAC maps to its hash. PBE schemes map to
    // both parts and RSA signatures to their digest plus RSA. DSA_WITH_SHA1 has no cipher part,
    // MD5_SHA1 only RSA, and PBES2 neither.
    const Case cases[] = {
        {AlgId::MD2, AlgId::MD2, AlgId::UNKNOWN},
        {AlgId::SHA2_512, AlgId::SHA2_512, AlgId::UNKNOWN},
        {AlgId::HMAC_WITH_SHA1_2, AlgId::SHA1, AlgId::UNKNOWN},
        {AlgId::DES_ECB, AlgId::UNKNOWN, AlgId::DES_ECB},
        {AlgId::AES_CFB_256, AlgId::UNKNOWN, AlgId::AES_CFB_256},
        {AlgId::PBE_WITH_MD2_AND_RC2_CBC, AlgId::MD2, AlgId::RC2_CBC},
        {AlgId::PBE_WITH_MD5_AND_DES_CBC, AlgId::MD5, AlgId::DES_CBC},
        {AlgId::PBE_WITH_SHA1_AND_40BIT_RC4, AlgId::SHA1, AlgId::RC4},
        {AlgId::PBE_WITH_SHA1_AND_2KEY_TRIPLE_DES_CBC, AlgId::SHA1, AlgId::DES_EDE3_CBC},
        {AlgId::PBE_WITH_SHA1_AND_40BIT_RC2_CBC, AlgId::SHA1, AlgId::RC2_CBC},
        {AlgId::PBES2, AlgId::UNKNOWN, AlgId::UNKNOWN},
        {AlgId::RSA, AlgId::UNKNOWN, AlgId::RSA},
        {AlgId::SHA1_WITH_RSA, AlgId::SHA1, AlgId::RSA},
        {AlgId::SHA2_224_WITH_RSA, AlgId::SHA2_224, AlgId::RSA},
        {AlgId::OIW_SHA1_WITH_RSA, AlgId::SHA1, AlgId::RSA},
        {AlgId::DSA_WITH_SHA1, AlgId::SHA1, AlgId::UNKNOWN},
        {AlgId::MD5_SHA1, AlgId::UNKNOWN, AlgId::RSA},
        {AlgId::UNKNOWN, AlgId::UNKNOWN, AlgId::UNKNOWN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AlgIdUtil::getAppliedDigestAlgorithmCalmly(c.alg), c.digest) << c.alg;
        EXPECT_EQ(AlgIdUtil::getAppliedEncryptionAlgorithmCalmly(c.alg), c.encryption) << c.alg;
    }
    EXPECT_EQ(AlgIdUtil::getAppliedDigestAlgorithm(AlgId::SHA1_WITH_RSA), AlgId::SHA1);
    EXPECT_EQ(AlgIdUtil::getAppliedEncryptionAlgorithm(AlgId::MD5_SHA1), AlgId::RSA);

    const auto noDigest = failureOf([] { AlgIdUtil::getAppliedDigestAlgorithm(AlgId::DH_POP); });
    EXPECT_EQ(noDigest.code, orrin::ErrorCode::NOT_FOUND);
    // The message names the algorithm as its name followed by its number, as getAlgName and the
    // enum give them.
    EXPECT_EQ(noDigest.message, "Applied digest algotihm is not found: specified algorithm = dh-pop(60).");
    const auto noCipher = failureOf([] { AlgIdUtil::getAppliedEncryptionAlgorithm(AlgId::SHA1); });
    EXPECT_EQ(noCipher.code, orrin::ErrorCode::NOT_FOUND);
    EXPECT_EQ(noCipher.message, "Applied encryption algotihm is not found: specified algorithm = sha1(3).");
}

} // namespace
