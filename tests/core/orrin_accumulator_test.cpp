// The value-returning members of Accumulator and Hasher: the Bytes form of
// finish and the one-call helpers, judged by the coreutils digest programs.

#include "orrin_accumulator.h"
#include "orrin_bytes_ostream.h"
#include "orrin_exception.h"

#include "orrin_digest_test_util.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

using digest_test::algorithms;
using digest_test::pattern;

// Delegates to the shared digest_test::hex over the buffer's data and length.
std::string hexOf(const orrin::Bytes& b)
{
    return digest_test::hex(b.data(), b.length());
}

// The digest that the coreutils program prints for the bytes.
std::string toolDigest(const char* tool, const std::vector<uint8_t>& data)
{
    // Any failure returns an empty string, which the caller asserts against: no temporary file, a
    // short write, or no pipe. The temporary file is removed after the tool has run.
    char path[] = "/tmp/orrin_accumulator_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return std::string();
    bool ok = write(fd, data.data(), data.size()) == ssize_t(data.size());
    close(fd);
    std::string out;
    if (ok) {
        FILE* p = popen((std::string(tool) + " < " + path).c_str(), "r");
        if (p != nullptr) {
            char chunk[256];
            size_t n;
            while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
                out.append(chunk, n);
            pclose(p);
        }
    }
    unlink(path);
    // The program prints the digest followed by a space and a name, so only the text before the
    // first space is kept.
    return out.substr(0, out.find(' '));
}


// Every helper on every algorithm gives the program's digest, also on a
// hasher that already holds other data (the helpers start with init).
TEST(Accumulator, HelpersAgreeWithCoreutilsAndStartAfresh)
{
    const std::vector<uint8_t> data = pattern(1000, 5);
    const orrin::Bytes bytes(data.data(), uint32_t(data.size()));
    for (const auto& a : algorithms()) {
        // Algorithms without a tool are skipped, and a tool that is not installed is reported as a
        // missing prerequisite.
        if (a.tool == nullptr)
            continue;
        if (!outside_tool::haveCommand(a.tool))
            MISSING_PREREQUISITE() << a.tool << " is not installed";
        const std::string expected = toolDigest(a.tool, data);
        ASSERT_FALSE(expected.empty()) << a.name;
        auto hasher = a.make();
        orrin::Accumulator& acc = *hasher;
        // "stale" is fed before each helper, so matching the tool's digest shows that each helper
        // discards earlier input.
        acc.update(reinterpret_cast<const uint8_t*>("stale"), 5);
        EXPECT_EQ(expected, hexOf(acc.computeToBytes(data.data(), uint32_t(data.size())))) << a.name;
        acc.update(reinterpret_cast<const uint8_t*>("stale"), 5);
        EXPECT_EQ(expected, hexOf(acc.computeToBytes(orrin::cbytes(data.data(), uint32_t(data.size()))))) << a.name;
        acc.update(orrin::cbytes(reinterpret_cast<const uint8_t*>("stale"), 5));
        EXPECT_EQ(expected, hexOf(acc.computeToBytes(bytes))) << a.name;

        // Both compute calls append to the same stream, so the output is the digest written twice.
        orrin::BytesOstream out;
        acc.compute(out, data.data(), uint32_t(data.size()));
        acc.compute(out, orrin::cbytes(data.data(), uint32_t(data.size())));
        EXPECT_EQ(expected + expected, hexOf(*out.getBytes())) << a.name;

        // The Bytes form of finish, reached through the concrete class (the
        // using declarations keep it visible beside the buffer form).
        hasher->init();
        hasher->update(orrin::cbytes(data.data(), uint32_t(data.size())));
        orrin::Bytes digest = hasher->finish();
        EXPECT_EQ(hasher->size(), digest.length());
        EXPECT_EQ(expected, hexOf(digest)) << a.name;
        // A second finish with no new data must still give the same digest.
        EXPECT_EQ(expected, hexOf(hasher->finish())) << a.name;
    }
}

TEST(Accumulator, ComputeIntoBufferReplacesItsContent)
{
    for (const auto& a : algorithms()) {
        auto hasher = a.make();
        const uint8_t data[] = {'a', 'b', 'c'};
        // out starts holding the three input bytes and must end up equal to the bare digest.
        orrin::Bytes out(data, sizeof data);
        hasher->compute(orrin::cbytes(data, sizeof data), out);
        EXPECT_EQ(hexOf(hasher->computeToBytes(data, sizeof data)), hexOf(out)) << a.name;
    }
}

TEST(Accumulator, NullDataOnlyWithZeroLength)
{
    for (const auto& a : algorithms()) {
        auto hasher = a.make();
        // Null data with zero length is accepted and gives a digest of full size.
        EXPECT_EQ(hasher->size(), hasher->computeToBytes(nullptr, 0).length());
        orrin::BytesOstream out;
        for (int form = 0; form < 2; form++) {
            try {
                if (form == 0)
                    hasher->computeToBytes(nullptr, 1);
                else
                    hasher->compute(out, nullptr, 1);
                ADD_FAILURE() << a.name << " accepted null data";
            } catch (const orrin::exception& e) {
                EXPECT_EQ(orrin::ErrorCode::ARGUMENT_REQUIRED, e.getCode());
            }
        }
        // The failed stream call must have written nothing.
        EXPECT_EQ(0u, out.getBytes()->length());
    }
}

} // namespace
