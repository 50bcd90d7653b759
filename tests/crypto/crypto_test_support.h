#ifndef VEXAL_TESTS_CRYPTO_TEST_SUPPORT_H
#define VEXAL_TESTS_CRYPTO_TEST_SUPPORT_H

// Shared by the cipher, HMAC and key-derivation tests: hex text, fresh random
// data, the expectation on raised errors, and running the openssl command
// line over files in a fresh temporary directory.

#include "orrin_bytes.h"
#include "orrin_exception.h"
#include "orrin_filter.h"
#include "outside_tool.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace crypto_test {

typedef std::vector<uint8_t> Data;

inline std::string hex(const uint8_t* p, size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

inline std::string hex(const Data& d)
{
    return hex(d.data(), d.size());
}

inline std::string hex(const orrin::Bytes& b)
{
    return hex(b.data(), b.length());
}

inline Data unhex(const std::string& text)
{
    Data out;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
    return out;
}

inline Data toData(const orrin::Bytes& b)
{
    return Data(b.data(), b.data() + b.length());
}

// Fresh random bytes for each run (the failure message shows them in hex).
inline Data randomData(size_t length)
{
    static std::random_device device;
    static std::mt19937 engine(device());
    Data d(length);
    for (auto& b : d)
        b = static_cast<uint8_t>(engine());
    return d;
}

inline uint32_t randomBelow(uint32_t limit)
{
    static std::random_device device;
    static std::mt19937 engine(device());
    return std::uniform_int_distribution<uint32_t>(0, limit - 1)(engine);
}

// The call raises an orrin exception with this code and message.
inline void expectRaise(const std::function<void()>& call, uint32_t code, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception; expected \"" << message << "\"";
    } catch (const orrin::exception& e) {
        EXPECT_EQ(static_cast<uint32_t>(e.getCode()), code);
        EXPECT_EQ(std::string(e.what()), message);
    }
}

inline Data filterAll(orrin::Filter& filter, const Data& input)
{
    return toData(filter.computeToBytes(input.data(), static_cast<uint32_t>(input.size())));
}

// The openssl command line, run in its own temporary directory.
class Openssl {
public:
    static bool available() { return outside_tool::haveCommand("openssl"); }

    // Runs `openssl <arguments> -in in.bin -out out.bin <trailing>` over
    // `input` (trailing: the positional arguments, which must follow the
    // options); returns the output, and the exit status in *status.
    Data runOnFile(const std::string& arguments, const Data& input, int* status,
                   const std::string& trailing = "") const
    {
        const std::string in = dir.file("in.bin");
        const std::string out = dir.file("out.bin");
        std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(input.data()),
                                                  static_cast<std::streamsize>(input.size()));
        const outside_tool::Run run =
            outside_tool::runCommand("openssl " + arguments + " -in " + in + " -out " + out + " " + trailing, "");
        *status = run.status;
        std::ifstream f(out, std::ios::binary);
        return Data(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    // Whether OpenSSL's legacy provider (DES, RC2, RC4) can be loaded.
    bool legacyAvailable() const
    {
        int status = -1;
        runOnFile("enc -e -des-cbc -K 0001020304050607 -iv 0001020304050607 -provider legacy -provider default",
                  Data(3, 0), &status);
        return status == 0;
    }

    // Standard output of `openssl <arguments>`, trailing white space removed.
    static std::string run(const std::string& arguments)
    {
        std::string text = outside_tool::run("openssl " + arguments + " 2>/dev/null", "");
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

private:
    test_support::TempDir dir;
};

} // namespace crypto_test

#endif
