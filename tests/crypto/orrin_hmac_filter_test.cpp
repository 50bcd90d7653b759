/*
 * Checks the HMAC filter four ways: against fixed published codes, against Python's hmac module
 * and the openssl command run on the same inputs, and against its own hasher at the key-length
 * boundary. It then walks the filter's init/update/finish sequence and its argument errors. Every
 * code comes from mac(), which builds a fresh filter from a key and a hasher made by one DIGESTS
 * entry and returns the code as hex text. Tests pick hashers by their index in DIGESTS, so they
 * depend on the table's order.
 */
#include "prerequisite.h"
#include "orrin_error_codes.h"
#include "orrin_hmac_filter.h"
#include "orrin_md2_hasher.h"
#include "orrin_md5_hasher.h"
#include "orrin_sha1_hasher.h"
#include "orrin_sha2_hasher.h"

#include "crypto_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Pairs a hasher name, passed as-is to the Python and openssl oracles, with a factory. Each call
// of the factory creates a new hasher, so no two filters share hasher state.
struct Digest {
    const char* name; // as python's hashlib and openssl spell it
    std::function<orrin::HasherPtr()> make;
};

// The tests name hashers by index: 0 is md5, 1 is sha1, 3 is sha256 and 5 is sha512. Reordering or
// inserting entries silently changes which hasher those tests check.
const Digest DIGESTS[] = {
    {"md5", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Md5Hasher>::create()); }},
    {"sha1", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha1Hasher>::create()); }},
    {"sha224", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(224)); }},
    {"sha256", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(256)); }},
    {"sha384", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(384)); }},
    {"sha512", [] { return orrin::HasherPtr(orrin::smart_ptr<orrin::Sha2Hasher>::create(512)); }},
};

// Builds a new filter for each call, so no state carries over between codes. Key and message
// lengths are narrowed to uint32_t, which the test inputs (at most a few thousand bytes) fit.
std::string mac(const Digest& digest, const Data& key, const Data& data)
{
    orrin::HmacFilter hmac(orrin::cbytes(key.data(), uint32_t(key.size())), digest.make());
    return hex(hmac.computeToBytes(data.data(), uint32_t(data.size())));
}

Data text(const char* s)
{
    return Data(s, s + strlen(s));
}

// The RFC 4231 test inputs (keys and messages); test 5's truncation is left
// to the caller.
std::vector<std::pair<Data, Data>> rfc4231Inputs()
{
    // Key of RFC 4231 test case 4: the bytes 1 through 25 in order, 25 bytes in all.
    Data key4;
    for (uint8_t b = 1; b <= 25; ++b)
        key4.push_back(b);
    // The order matters. PublishedVectors reads entry 0 by index, and PythonOracle appends its
    // random pairs after these seven.
    return {
        {Data(20, 0x0b), text("Hi There")},
        {text("Jefe"), text("what do ya want for nothing?")},
        {Data(20, 0xaa), Data(50, 0xdd)},
        {key4, Data(50, 0xcd)},
        {Data(20, 0x0c), text("Test With Truncation")},
        {Data(131, 0xaa), text("Test Using Larger Than Block-Size Key - Hash Key First")},
        {Data(131, 0xaa), text("This is a test using a larger than block-size key and a larger than block-size data. "
                               "The key needs to be hashed before being used by the HMAC algorithm.")},
    };
}

} // namespace

// Fixed published codes: RFC 2202 for MD5 and SHA-1 (the 80-byte keys are
// hashed first) and RFC 4231 for SHA-256 and SHA-512 (the 131-byte key is
// longer than even SHA-512's 128-byte block).
TEST(HmacFilter, PublishedVectors)
{
    // At 80 bytes this key is longer than the 64-byte block of MD5 and SHA-1, so the filter must
    // hash it before padding.
    const Data longKey(80, 0xaa);
    const Data blockSizeKeyData = text("Test Using Larger Than Block-Size Key - Hash Key First");
    EXPECT_EQ(mac(DIGESTS[0], Data(16, 0x0b), text("Hi There")), "9294727a3638bb1c13f48ef8158bfc9d");
    EXPECT_EQ(mac(DIGESTS[0], text("Jefe"), text("what do ya want for nothing?")),
              "750c783e6ab0b503eaa86e310a5db738");
    EXPECT_EQ(mac(DIGESTS[0], longKey, blockSizeKeyData), "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd");
    EXPECT_EQ(mac(DIGESTS[1], Data(20, 0x0b), text("Hi There")), "b617318655057264e28bc0b6fb378c8ef146be00");
    EXPECT_EQ(mac(DIGESTS[1], longKey, blockSizeKeyData), "aa4ae5e15272d00e95705637ce8a3b55ed402112");

    // Only RFC 4231 case 1 is compared to a fixed code here; the Python oracle covers all seven
    // inputs for every hasher.
    const auto rfc4231 = rfc4231Inputs();
    EXPECT_EQ(mac(DIGESTS[3], rfc4231[0].first, rfc4231[0].second),
              "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    EXPECT_EQ(mac(DIGESTS[5], rfc4231[0].first, rfc4231[0].second),
              "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
              "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854");
}

// Python's hmac module over the RFC 4231 inputs and over random keys whose
// lengths straddle the 64- and 128-byte blocks, for every hasher.
TEST(HmacFilter, PythonOracle)
{
    if (!outside_tool::havePython())
        MISSING_PREREQUISITE() << "no python3";
    auto inputs = rfc4231Inputs();
    // The lengths 63/64/65 and 127/128/129 sit on each side of the 64- and 128-byte blocks. Length
    // 0 gives an empty key, and 200 gives a key that every hasher hashes first. Message lengths
    // are random below 300.
    for (size_t keyLength : {0, 1, 63, 64, 65, 127, 128, 129, 200})
        inputs.push_back({randomData(keyLength), randomData(randomBelow(300))});
    // Each request line reads 'name keyhex datahex' and is written in the same order as ours, so
    // the i-th line Python prints answers ours[i].
    std::ostringstream lines;
    std::vector<std::string> ours;
    for (const Digest& digest : DIGESTS) {
        for (const auto& input : inputs) {
            lines << digest.name << ' ' << hex(input.first) << ' ' << hex(input.second) << '\n';
            ours.push_back(mac(digest, input.first, input.second));
        }
    }
    // An empty key or message leaves an empty hex field; split(' ') keeps it as '' and
    // bytes.fromhex turns it into empty bytes. Appending [''] and cutting to [:3] keeps the
    // unpacking at exactly three names.
    const std::string script = "import sys, hmac\n"
                               "for line in sys.stdin:\n"
                               "    name, key, data = (line.rstrip('\\n').split(' ') + [''])[:3]\n"
                               "    print(hmac.new(bytes.fromhex(key), bytes.fromhex(data), name).hexdigest())\n";
    outside_tool::TempFile program(script);
    const auto theirs = outside_tool::splitLines(
        outside_tool::run(std::string(outside_tool::PYTHON) + " " + program.path, lines.str()));
    // Comparing the counts first stops a crashed script or short output here, before the loop
    // reads past the end of theirs.
    ASSERT_EQ(theirs.size(), ours.size());
    const auto asked = outside_tool::splitLines(lines.str());
    // asked[i] is the request line, so a mismatch reports the digest name, key and message that
    // produced it.
    for (size_t i = 0; i < ours.size(); ++i)
        EXPECT_EQ(ours[i], theirs[i]) << asked[i];
}

// `openssl mac` on a fresh key and message for MD5, SHA-1, SHA-256, SHA-512.
TEST(HmacFilter, OpensslOracle)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    Openssl openssl;
    // Pairs each DIGESTS index with openssl's spelling of the same digest.
    const std::pair<size_t, const char*> chosen[] = {{0, "MD5"}, {1, "SHA1"}, {3, "SHA256"}, {5, "SHA512"}};
    for (const auto& c : chosen) {
        // One key of 1 to 64 bytes, which fits in a block, and one of 129 bytes, which is longer
        // than even SHA-512's 128-byte block, so both key paths meet the oracle.
        for (size_t keyLength : {size_t(1) + randomBelow(64), size_t(129)}) {
            const Data key = randomData(keyLength);
            const Data data = randomData(randomBelow(2000));
            int status = -1;
            const Data printed = openssl.runOnFile(
                std::string("mac -digest ") + c.second + " -macopt hexkey:" + hex(key), data, &status, "HMAC");
            ASSERT_EQ(status, 0);
            std::string expected(printed.begin(), printed.end());
            // The printed code ends with a newline, possibly preceded by a carriage return. It is
            // trimmed and lowercased, so the comparison depends on neither line endings nor
            // openssl's hex case.
            while (!expected.empty() && (expected.back() == '\n' || expected.back() == '\r'))
                expected.pop_back();
            for (char& ch : expected)
                ch = char(tolower(ch));
            EXPECT_EQ(mac(DIGESTS[c.first], key, data), expected) << c.second << " key " << hex(key);
        }
    }
}

// The padded keys have the hasher's block length: a key of exactly one block
// is used as it is, one byte more is hashed first; for SHA-512 the boundary
// is 128 bytes, not 64.
TEST(HmacFilter, BlockLengthOfTheHasher)
{
    // blockSize follows the hasher: 64 for SHA-1, 128 for SHA-512 and 16 for MD2. size is the code
    // length, 64 bytes for SHA-512.
    EXPECT_EQ(orrin::HmacFilter(orrin::cbytes(), DIGESTS[1].make()).blockSize(), 64u);
    EXPECT_EQ(orrin::HmacFilter(orrin::cbytes(), DIGESTS[5].make()).blockSize(), 128u);
    EXPECT_EQ(orrin::HmacFilter(orrin::cbytes(), DIGESTS[5].make()).size(), 64u);
    EXPECT_EQ(orrin::HmacFilter(orrin::cbytes(), orrin::smart_ptr<orrin::Md2Hasher>::create()).blockSize(), 16u);
    const Data data = randomData(40);
    // Each pair holds a DIGESTS index and that hasher's block length in bytes.
    for (const auto& c : {std::make_pair(size_t(1), size_t(64)), std::make_pair(size_t(5), size_t(128))}) {
        const Digest& digest = DIGESTS[c.first];
        const Data block = randomData(c.second);
        Data longer = block;
        longer.push_back(0x42);
        // A key of one block differs from its own digest used as key; a longer
        // key equals its digest used as key.
        orrin::HasherPtr h = digest.make();
        // One hasher computes both digests, so each computeToBytes call must hash its own input
        // from a fresh start.
        const Data longerDigest = toData(h->computeToBytes(longer.data(), uint32_t(longer.size())));
        const Data blockDigest = toData(h->computeToBytes(block.data(), uint32_t(block.size())));
        EXPECT_EQ(mac(digest, longer, data), mac(digest, longerDigest, data)) << digest.name;
        // A key of exactly one block is padded, not hashed, so its digest as key gives a different
        // code. With SHA-1, a 64-byte key stays as it is, while a 65-byte key is replaced by its
        // 20-byte digest.
        EXPECT_NE(mac(digest, block, data), mac(digest, blockDigest, data)) << digest.name;
    }
}

TEST(HmacFilter, StatesAndErrors)
{
    const Data key = randomData(20);
    const Data data = randomData(30);
    const std::string expected = mac(DIGESTS[1], key, data);
    orrin::HmacFilter hmac(orrin::cbytes(key.data(), 20), DIGESTS[1].make());
    EXPECT_EQ(hmac.size(), 20u);
    // The constructor starts a message, so an update without init is right.
    hmac.update(data.data(), uint32_t(data.size()));
    uint8_t out[20];
    // A 19-byte buffer, one short of SHA-1's 20-byte code, raises INDEX_OUT_OF_RANGE. The next
    // finish still succeeds with the expected code, so the refused call leaves the message open.
    expectRaise([&] { hmac.finish(out, 19); }, ErrorCode::INDEX_OUT_OF_RANGE, "");
    EXPECT_EQ(hmac.finish(out, sizeof out), 20u);
    EXPECT_EQ(hex(out, 20), expected);
    // Once a message is finished, both finish and update raise ILLEGAL_STATE until init starts a
    // new one.
    expectRaise([&] { hmac.finish(out, sizeof out); }, ErrorCode::ILLEGAL_STATE, "Invalid state machine sequence.");
    expectRaise([&] { hmac.update(data.data(), 1); }, ErrorCode::ILLEGAL_STATE, "Invalid state machine sequence.");
    // init restarts with the same key, so the second pass, through the cbytes overloads, must give
    // the same code.
    hmac.init();
    hmac.update(orrin::cbytes(data.data(), uint32_t(data.size())));
    EXPECT_EQ(hex(hmac.finish()), expected);

    expectRaise([&] { orrin::HmacFilter h{orrin::cbytes(), orrin::HasherPtr()}; }, ErrorCode::ARGUMENT_REQUIRED,
                "Hash function is required.");
    // A null key pointer with a nonzero length is refused as a missing argument.
    expectRaise([&] { hmac.setParams(orrin::cbytes(nullptr, 3), DIGESTS[1].make()); },
                ErrorCode::ARGUMENT_REQUIRED, "");
}
