// Algorithm identifiers and their PBE parameters as openssl writes them into
// an EncryptedPrivateKeyInfo: decoded, checked against openssl's own reading
// of the same file, and encoded back byte for byte.

#include "prerequisite.h"
#include "orrin_alg_id.h"
#include "orrin_alg_id_params_des_ede_cbc.h"
#include "orrin_alg_id_params_iv.h"
#include "orrin_alg_id_params_pkcs12_pbe.h"
#include "orrin_asn1_parser.h"
#include "orrin_asn1_tags.h"
#include "orrin_der_encoder.h"

#include "asn1_test_support.h"
#include "outside_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using asn1_test::hexOf;
using orrin::AlgId;
using orrin::TAG_SEQUENCE;

// Reads the whole file in binary mode; a missing file gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Puts a space between each pair of digits, so "0A1B2C" becomes "0A 1B 2C"; a lone trailing digit
// is dropped. Case is kept as given, so a match with hexOf needs upper-case input.
std::string hexText(const std::string& hex)
{
    std::string spaced;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        spaced += (i == 0 ? "" : " ") + hex.substr(i, 2);
    return spaced;
}

// The value column of `openssl asn1parse` lines that mention `type`, in
// order: hex dumps and integers as openssl prints them.
std::vector<std::string> asn1parseValues(const std::string& derPath, const std::string& type)
{
    // A failing asn1parse is reported, and the test carries on with whatever output there was.
    const auto run = outside_tool::runCommand("openssl asn1parse -inform DER -in " + derPath, "");
    EXPECT_EQ(run.status, 0) << run.error;
    std::vector<std::string> values;
    for (const std::string& line : outside_tool::splitLines(run.output)) {
        // A plain substring match, so "INTEGER" picks every line that mentions that type, in file
        // order.
        if (line.find(type) == std::string::npos)
            continue;
        // Lines such as "2:d=1 hl=2 l=8 prim: OCTET STRING [HEX DUMP]:0102" have earlier colons,
        // so the value starts after the last one; trailing spaces are trimmed.
        const std::string::size_type colon = line.rfind(':');
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.back() == ' ')
            value.pop_back();
        values.push_back(value);
    }
    return values;
}

// Each test gets its own temporary directory and a fresh 1024-bit RSA key, which encrypt then
// wraps with pkcs8 under different PBE options.
class AlgIdOpensslOracle : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!outside_tool::haveCommand("openssl"))
            MISSING_PREREQUISITE() << "openssl is not installed";
        ASSERT_FALSE(dir.path.empty());
        const auto run = outside_tool::runCommand(
            "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out " + dir.file("key.pem"), "");
        // Without the key none of the pkcs8 runs can work, so a failed generation stops the test
        // here.
        ASSERT_EQ(run.status, 0) << run.error;
    }

    // Encrypts the key with the pkcs8 options and returns the file's path.
    std::string encrypt(const std::string& options, const char* name)
    {
        const std::string out = dir.file(name);
        // The passphrase is always "oracle" and the output is DER. Reusing the same name across
        // cases overwrites the previous file.
        const auto run = outside_tool::runCommand("openssl pkcs8 -topk8 " + options + " -in " + dir.file("key.pem") +
                                                      " -passout pass:oracle -outform DER -out " + out,
                                                  "");
        EXPECT_EQ(run.status, 0) << run.error;
        return out;
    }

    // The AlgorithmIdentifier at the head of the EncryptedPrivateKeyInfo, as
    // encoded in the file.
    static orrin::Bytes leadingAlgorithm(const std::string& der)
    {
        const orrin::Bytes whole(reinterpret_cast<const uint8_t*>(der.data()), static_cast<uint32_t>(der.size()));
        orrin::Asn1Parser parser{orrin::cbytes(whole)};
        // Enters the outer EncryptedPrivateKeyInfo SEQUENCE and returns its first element whole
        // (tag, length and value), which is the encryptionAlgorithm. The encryptedData after it is
        // not read or checked.
        parser.enter(TAG_SEQUENCE);
        return parser.readTlv();
    }

    test_support::TempDir dir;
};

TEST_F(AlgIdOpensslOracle, Pkcs12PbeParametersOfStoredKeys)
{
    struct Case {
        const char* options;
        uint32_t iterations;
    };
    // The middle case gives no -iter and expects 2048, so it checks the count openssl writes by
    // default.
    const Case cases[] = {
        {"-v1 PBE-SHA1-3DES -iter 1", 1},
        {"-v1 PBE-SHA1-3DES", 2048},
        {"-v1 PBE-SHA1-3DES -iter 1000000", 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        const std::string path = encrypt(c.options, "v1.der");
        const orrin::Bytes encoded = leadingAlgorithm(readFile(path));
        AlgId algorithm;
        algorithm.fromBer(orrin::cbytes(encoded));
        EXPECT_EQ(algorithm.getAlg(), AlgId::PBE_WITH_SHA1_AND_3KEY_TRIPLE_DES_CBC);
        // Re-encoding must reproduce openssl's octets exactly, not just the same values.
        EXPECT_EQ(hexOf(algorithm.toDer()), hexOf(encoded));

        // The PKCS#12 PBE parameters are parsed from the algorithm's params field. They must give
        // the iteration count and re-encode to the same bytes.
        const orrin::AlgIdParamsPkcs12Pbe params{orrin::cbytes(algorithm.getParams())};
        EXPECT_EQ(params.getIterations(), c.iterations);
        EXPECT_EQ(hexOf(params.toDer()), hexOf(algorithm.getParams()));
        // openssl's reading: the salt first, the count first among the integers.
        const std::vector<std::string> dumps = asn1parseValues(path, "OCTET STRING");
        const std::vector<std::string> integers = asn1parseValues(path, "INTEGER");
        ASSERT_FALSE(dumps.empty());
        ASSERT_FALSE(integers.empty());
        // The algorithm comes before the encrypted key in the file, so the first OCTET STRING
        // openssl lists is the salt.
        EXPECT_EQ(hexOf(params.getSalt()), hexText(dumps.front()));
        // asn1parse prints integers in hex, so 2048 appears as "0800" and is parsed with base 16.
        EXPECT_EQ(params.getIterations(), std::stoul(integers.front(), nullptr, 16));
    }
}

TEST_F(AlgIdOpensslOracle, Pbes2WithCbcCiphers)
{
    struct Case {
        const char* cipher;
        AlgId::ALG scheme;
        bool des;
    };
    // des selects the DES-EDE parameter class, which insists on an 8-octet IV. AES goes through
    // the plain IV class, which takes any length.
    const Case cases[] = {
        {"aes-128-cbc", AlgId::AES_CBC_128, false},
        {"des3", AlgId::DES_EDE3_CBC, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cipher);
        const std::string path = encrypt(std::string("-v2 ") + c.cipher, "v2.der");
        const orrin::Bytes encoded = leadingAlgorithm(readFile(path));
        AlgId pbes2;
        pbes2.fromBer(orrin::cbytes(encoded));
        EXPECT_EQ(pbes2.getAlg(), AlgId::PBES2);
        EXPECT_EQ(hexOf(pbes2.toDer()), hexOf(encoded));

        // PBES2-params: SEQUENCE { keyDerivationFunc, encryptionScheme }.
        orrin::Asn1Parser parser{orrin::cbytes(pbes2.getParams())};
        // After kdf and scheme are read, terminate makes the parse fail if anything follows the
        // encryptionScheme.
        parser.enter(TAG_SEQUENCE);
        AlgId kdf;
        kdf.fromBer(parser);
        AlgId scheme;
        scheme.fromBer(parser);
        parser.terminate();
        EXPECT_EQ(kdf.getAlg(), AlgId::PBKDF2);
        EXPECT_EQ(scheme.getAlg(), c.scheme);
        orrin::DerEncoder again;
        // Rebuilding the SEQUENCE from the two re-encoded identifiers must give exactly the params
        // openssl wrote.
        again.append(kdf.toDer()).append(scheme.toDer()).wrapSequence();
        EXPECT_EQ(hexOf(again.getBytes()), hexOf(pbes2.getParams()));

        // The IV is the last hex dump before the encrypted key itself.
        const std::vector<std::string> dumps = asn1parseValues(path, "OCTET STRING");
        // At least three dumps are expected: the PBKDF2 salt, the IV, and the encrypted key last,
        // so the IV is the one before last.
        ASSERT_GE(dumps.size(), 3u);
        const orrin::cbytes params(scheme.getParams());
        const std::unique_ptr<orrin::AlgIdParamsIv> iv(c.des ? new orrin::AlgIdParamsDesEdeCbc(params)
                                                             : new orrin::AlgIdParamsIv(params));
        EXPECT_EQ(hexOf(iv->getIv()), hexText(dumps[dumps.size() - 2]));
        EXPECT_EQ(hexOf(iv->toDer()), hexOf(scheme.getParams()));
    }
}

} // namespace
