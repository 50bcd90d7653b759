#ifndef VEXAL_TESTS_CRYPTO_DSA_DH_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_DSA_DH_TEST_SUPPORT_H

// Shared by the DSA and Diffie-Hellman tests: numbers as hex text, a
// randomizer that plays back chosen bytes, and python3 programs that judge
// our numbers with the cryptography module.

#include "crypto_test_support.h"
#include "orrin_big_int.h"
#include "orrin_dss_sig_value.h"
#include "orrin_randomizer.h"
#include "outside_tool.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace dsa_dh_test {

inline std::string hexOf(const orrin::BigInt& n)
{
    return crypto_test::hex(n.toUnsignedBeBytes());
}

// Odd-length text (as python's '%x' writes it) is read too.
inline orrin::BigInt bigFromHex(const std::string& text)
{
    const crypto_test::Data d = crypto_test::unhex(text.size() % 2 != 0 ? "0" + text : text);
    orrin::BigInt n;
    n.setUnsignedBeBytes(d.data(), static_cast<uint32_t>(d.size()));
    return n;
}

inline orrin::BigInt sum(const orrin::BigInt& a, const orrin::BigInt& b)
{
    orrin::BigInt n(a);
    n.getCore().add(b.getCore());
    return n;
}

inline orrin::BigInt difference(const orrin::BigInt& a, const orrin::BigInt& b)
{
    orrin::BigInt n(a);
    n.getCore().subtract(b.getCore());
    return n;
}

// Hands out the scripted bytes in order; running dry is a test failure
// (an exception the test reports), never a silent repeat.
class ScriptedRandomizer : public orrin::Randomizer {
public:
    using orrin::Randomizer::generate;
    explicit ScriptedRandomizer(crypto_test::Data bytes) : script(std::move(bytes)) {}
    uint32_t generate(uint8_t* buffer, uint32_t length) override
    {
        if (script.size() - used < length)
            throw std::runtime_error("scripted randomizer ran dry");
        std::memcpy(buffer, script.data() + used, length);
        used += length;
        return length;
    }

private:
    crypto_test::Data script;
    size_t used = 0;
};

// The bytes that make BigIntCore::randRange below a limit of `words` 32-bit
// words return `value` on its first draw: the words most significant first,
// each in the machine's (little-endian) byte order.
inline crypto_test::Data randRangeScript(const std::string& valueHex, uint32_t words)
{
    crypto_test::Data be = crypto_test::unhex(valueHex);
    be.insert(be.begin(), words * 4 - be.size(), 0);
    crypto_test::Data out;
    for (uint32_t w = 0; w < words; ++w)
        for (int b = 3; b >= 0; --b)
            out.push_back(be[w * 4 + b]);
    return out;
}

// One way of writing a signature's r and s, and whether it is the DER that
// a verifier may accept.
struct SignatureForm {
    const char* what;
    orrin::Bytes bytes;
    bool der;
};

// Identifier, length and content; a long length form on request, which is
// never DER below 256 octets.
inline crypto_test::Data tlv(uint8_t tag, const crypto_test::Data& content, bool longLength = false)
{
    crypto_test::Data out{tag};
    const size_t length = content.size();
    if (longLength)
        out.insert(out.end(), {0x82, uint8_t(length >> 8), uint8_t(length)});
    else if (length < 0x80)
        out.push_back(uint8_t(length));
    else
        out.insert(out.end(), {0x81, uint8_t(length)});
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

inline crypto_test::Data concat(crypto_test::Data a, const crypto_test::Data& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The DER of a Dss-Sig-Value and the ways of writing the same r and s
// that only BER allows, or nothing does.
inline std::vector<SignatureForm> signatureForms(const orrin::Bytes& der)
{
    const orrin::DssSigValue value(der);
    const auto content = [](const orrin::BigInt& n) {
        const orrin::Bytes magnitude = n.toUnsignedBeBytes();
        crypto_test::Data out(magnitude.data(), magnitude.data() + magnitude.length());
        if (out[0] & 0x80)
            out.insert(out.begin(), 0x00);
        return out;
    };
    const crypto_test::Data r = content(value.getR());
    const crypto_test::Data s = content(value.getS());
    const crypto_test::Data sInteger = tlv(0x02, s);
    const auto sequence = [&](const crypto_test::Data& rInteger) { return tlv(0x30, concat(rInteger, sInteger)); };
    const auto bytes = [](const crypto_test::Data& d) { return orrin::Bytes(d.data(), uint32_t(d.size())); };

    const crypto_test::Data good = sequence(tlv(0x02, r));
    crypto_test::Data indefinite{0x30, 0x80};
    indefinite = concat(concat(concat(indefinite, tlv(0x02, r)), sInteger), {0x00, 0x00});
    crypto_test::Data notSequence = good;
    notSequence[0] = 0x31;
    return {
        {"DER", bytes(good), true},
        {"r with two superfluous 00 octets", bytes(sequence(tlv(0x02, concat({0x00, 0x00}, r)))), false},
        {"negative r", bytes(sequence(tlv(0x02, concat({0xFF}, r)))), false},
        {"octet after the SEQUENCE", bytes(concat(good, {0x00})), false},
        {"long SEQUENCE length", bytes(tlv(0x30, concat(tlv(0x02, r), sInteger), true)), false},
        {"long INTEGER length", bytes(sequence(tlv(0x02, r, true))), false},
        {"indefinite length", bytes(indefinite), false},
        {"SET instead of SEQUENCE", bytes(notSequence), false},
        {"last octet missing", bytes(crypto_test::Data(good.begin(), good.end() - 1)), false},
        {"empty", orrin::Bytes(), false},
    };
}

// Runs a python3 program over the input text; its output lines. A failed
// run is a test failure that shows the program's error output.
inline std::vector<std::string> python(const std::string& program, const std::string& input)
{
    outside_tool::TempFile file(program);
    const outside_tool::Run run = outside_tool::runCommand(std::string(outside_tool::PYTHON) + " " + file.path, input);
    EXPECT_EQ(0, run.status) << run.error;
    return outside_tool::splitLines(run.output);
}

inline void writeFile(const std::string& path, const orrin::Bytes& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.length()));
}

inline void writeFile(const std::string& path, const crypto_test::Data& data)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline orrin::Bytes readFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return orrin::Bytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

} // namespace dsa_dh_test

#endif
