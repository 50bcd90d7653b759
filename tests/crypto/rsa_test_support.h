#ifndef VEXAL_TESTS_CRYPTO_RSA_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_RSA_TEST_SUPPORT_H

// An RSA key that openssl made, with its numbers read from openssl's own text
// form, and `openssl pkeyutl` over it: the outside judge of our padding and
// our RSA operations.

#include "orrin_big_int.h"
#include "orrin_bytes.h"

#include "crypto_test_support.h"

#include <cstdint>
#include <map>
#include <sstream>
#include <string>

namespace rsa_test {

using crypto_test::Data;

inline orrin::cbytes view(const Data& d)
{
    return orrin::cbytes(d.data(), static_cast<uint32_t>(d.size()));
}

inline orrin::BigInt toBigInt(const Data& bigEndian)
{
    orrin::BigInt value;
    value.setUnsignedBeBytes(view(bigEndian));
    return value;
}

// The magnitude left-padded with zeros to `length` bytes.
inline Data toData(const orrin::BigInt& value, size_t length)
{
    const orrin::Bytes b = value.toUnsignedBeBytes();
    Data out(length > b.length() ? length - b.length() : 0, 0);
    const size_t skip = b.length() > length ? b.length() - length : 0;
    out.insert(out.end(), b.data() + skip, b.data() + b.length());
    return out;
}

class OpensslRsaKey {
public:
    // Generates a key of `bits` bits with e = 65537; ok() tells whether it
    // worked.
    explicit OpensslRsaKey(uint32_t bits)
    {
        const std::string key = dir.file("key.pem");
        const std::string pub = dir.file("pub.pem");
        if (outside_tool::runCommand(
                "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:" + std::to_string(bits) + " -out " + key, "")
                .status != 0)
            return;
        if (outside_tool::runCommand("openssl pkey -in " + key + " -pubout -out " + pub, "").status != 0)
            return;
        const std::string text = outside_tool::run("openssl rsa -in " + key + " -text -noout", "");
        std::map<std::string, Data> numbers = parseText(text);
        n = toBigInt(numbers["modulus"]);
        d = toBigInt(numbers["privateExponent"]);
        p = toBigInt(numbers["prime1"]);
        q = toBigInt(numbers["prime2"]);
        dP = toBigInt(numbers["exponent1"]);
        dQ = toBigInt(numbers["exponent2"]);
        qInv = toBigInt(numbers["coefficient"]);
        e = orrin::BigInt(65537);
        k = n.getByteLength(false);
        valid = !numbers["coefficient"].empty() && text.find("publicExponent: 65537") != std::string::npos;
    }

    bool ok() const { return valid; }
    std::string privatePem() const { return dir.file("key.pem"); }
    std::string publicPem() const { return dir.file("pub.pem"); }

    // `openssl pkeyutl <arguments>` over the input with this key's private
    // (default) or public file; the exit status in *status.
    Data pkeyutl(const std::string& arguments, const Data& input, int* status, bool usePublic = false) const
    {
        const std::string keyArgs = usePublic ? " -pubin -inkey " + publicPem() : " -inkey " + privatePem();
        return tool.runOnFile("pkeyutl " + arguments + keyArgs, input, status);
    }

    // `openssl pkeyutl -verify` of a signature over a SHA-256 digest.
    bool verifiesSha256(const Data& digest, const Data& signature) const
    {
        const std::string sig = dir.file("sig.bin");
        std::ofstream(sig, std::ios::binary)
            .write(reinterpret_cast<const char*>(signature.data()), std::streamsize(signature.size()));
        int status = -1;
        pkeyutl("-verify -pkeyopt digest:sha256 -sigfile " + sig, digest, &status, true);
        return status == 0;
    }

    orrin::BigInt n, e, d, p, q, dP, dQ, qInv;
    uint32_t k = 0;

private:
    // The hex blocks of `openssl rsa -text`, by the name of their heading.
    static std::map<std::string, Data> parseText(const std::string& text)
    {
        std::map<std::string, Data> out;
        std::istringstream lines(text);
        std::string line;
        std::string current;
        while (std::getline(lines, line)) {
            if (!line.empty() && line[0] != ' ') {
                const size_t colon = line.find(':');
                current = colon == line.size() - 1 ? line.substr(0, colon) : std::string();
                continue;
            }
            if (current.empty())
                continue;
            std::string digits;
            for (char c : line) {
                if (std::isxdigit(static_cast<unsigned char>(c)))
                    digits += c;
            }
            const Data chunk = crypto_test::unhex(digits);
            out[current].insert(out[current].end(), chunk.begin(), chunk.end());
        }
        return out;
    }

    test_support::TempDir dir;
    crypto_test::Openssl tool;
    bool valid = false;
};

// One 1024-bit key for a whole test program: openssl's key generation is
// the slow part of these tests.
inline const OpensslRsaKey& sharedKey()
{
    static const OpensslRsaKey key(1024);
    return key;
}

// Another such key, for the tests that need a foreign one.
inline const OpensslRsaKey& secondKey()
{
    static const OpensslRsaKey key(1024);
    return key;
}

} // namespace rsa_test

#endif
