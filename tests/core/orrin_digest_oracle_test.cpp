// Our digests judged by the coreutils programs (md5sum, sha1sum, sha224sum,
// sha256sum, sha384sum, sha512sum): every length from 0 to 300 on both
// compression paths, and a stream past 2^32 bits for the length counters.

#include "orrin_digest_test_util.h"
#include "orrin_sha_extensions.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using digest_test::Algorithm;
using digest_test::algorithms;
using digest_test::digestHex;
using digest_test::finishHex;
using digest_test::pattern;


// Runs the command through the shell and returns all of its standard output, or an empty string if
// popen fails; the exit status is not checked.
std::string runAndRead(const std::string& command)
{
    std::string output;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return output;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0)
        output.append(chunk, n);
    pclose(p);
    return output;
}

// Makes a uniquely named directory under /tmp and removes it with its contents on destruction;
// path stays empty if mkdtemp failed.
class TempDir {
public:
    TempDir()
    {
        // mkdtemp rewrites the X's in place, so the name must be a writable array.
        char name[] = "/tmp/orrin-digest-XXXXXX";
        if (mkdtemp(name) != nullptr)
            path = name;
    }
    ~TempDir()
    {
        if (!path.empty())
            std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

constexpr size_t MAX_LENGTH = 300;

TEST(DigestOracle, EveryLengthUpTo300)
{
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    std::vector<std::vector<uint8_t>> messages;
    std::string names;
    for (size_t length = 0; length <= MAX_LENGTH; ++length) {
        // Each length gets its own seed, length + 7.
        messages.push_back(pattern(length, static_cast<uint32_t>(length) + 7));
        const std::string name = std::to_string(length);
        std::ofstream(dir.path + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(messages.back().data()), static_cast<std::streamsize>(length));
        // All names go on one command line, so each tool hashes all 301 files in a single run.
        names += " " + name;
    }

    int judged = 0;
    for (const Algorithm& a : algorithms()) {
        if (a.tool == nullptr)
            continue;
        if (!outside_tool::haveCommand(a.tool))
            MISSING_PREREQUISITE() << a.tool << " is not installed";
        // "<hex>  <name>" per line.
        std::map<std::string, std::string> expected;
        std::istringstream lines(runAndRead("cd '" + dir.path + "' && " + a.tool + names));
        std::string digest, name;
        // Each output line is "<hex>  <name>", which gives digest-then-name pairs keyed by the
        // decimal length.
        while (lines >> digest >> name)
            expected[name] = digest;
        ASSERT_EQ(expected.size(), MAX_LENGTH + 1) << a.tool;

        // One hasher serves every length in both modes, so each digestHex call has to start from a
        // fresh state.
        auto h = a.make();
        // Each length is hashed once with the SHA extension path enabled and once without, and
        // both results are compared with the same tool output.
        for (bool extensions : {true, false}) {
            orrin::ShaExtensions::setEnabled(extensions);
            for (size_t length = 0; length <= MAX_LENGTH; ++length)
                EXPECT_EQ(digestHex(*h, messages[length].data(), length), expected[std::to_string(length)])
                    << a.name << ", " << length << " bytes, extensions " << orrin::ShaExtensions::enabled();
        }
        // Leaves the extensions enabled once the loop is done.
        orrin::ShaExtensions::setEnabled(true);
        ++judged;
    }
    if (judged == 0)
        MISSING_PREREQUISITE() << "no coreutils digest programs";
}

// More than 2^32 bits: the low word of the bit count wraps once. One hasher
// takes the whole stream in a single update (so the length >> 29 carry is
// exercised), another in irregular pieces, and the tool reads the same bytes
// through a pipe.
TEST(DigestOracle, StreamPastFourGibibits)
{
    // 2^29 bytes is exactly 2^32 bits, and the extra 4099 bytes carry the bit count past it.
    constexpr size_t TOTAL = (size_t(1) << 29) + 4099;
    // 2^20 + 17 is 17 more than a multiple of 64, so repeated tiles do not line up with 64-byte
    // blocks.
    constexpr size_t TILE = (1u << 20) + 17;
    std::vector<uint8_t> stream(TOTAL);
    const auto tile = pattern(TILE, 99);
    for (size_t at = 0; at < TOTAL; at += TILE)
        memcpy(stream.data() + at, tile.data(), std::min(TILE, TOTAL - at));

    int judged = 0;
    for (const Algorithm& a : algorithms()) {
        // Only MD5 and SHA1 are run on this stream.
        if (a.tool == nullptr || (strcmp(a.name, "MD5") != 0 && strcmp(a.name, "SHA1") != 0))
            continue;
        if (!outside_tool::haveCommand(a.tool))
            MISSING_PREREQUISITE() << a.tool << " is not installed";
        TempDir dir;
        ASSERT_FALSE(dir.path.empty());
        const std::string outName = dir.path + "/digest";
        // The tool reads the stream on its standard input through the pipe and writes its result
        // line to a file.
        FILE* tool = popen((std::string(a.tool) + " > '" + outName + "'").c_str(), "w");
        ASSERT_NE(tool, nullptr);
        ASSERT_EQ(fwrite(stream.data(), 1, TOTAL, tool), TOTAL);
        // A status of 0 means the tool exited with 0.
        ASSERT_EQ(pclose(tool), 0);
        std::string expected;
        // Reads the first word of the line, the hex digest.
        std::ifstream(outName) >> expected;

        auto once = a.make();
        EXPECT_EQ(digestHex(*once, stream.data(), TOTAL), expected) << a.name << " in one update";

        auto pieces = a.make();
        // Cycled piece sizes that include pieces shorter than a 64-byte block, pieces straddling
        // block edges and pieces of several megabytes.
        const size_t sizes[] = {1, 63, 65, 4096, 65537, 3 * TILE, 7};
        size_t at = 0;
        for (size_t i = 0; at < TOTAL; ++i) {
            // The last piece is cut to the bytes left.
            const size_t n = std::min(sizes[i % (sizeof sizes / sizeof sizes[0])], TOTAL - at);
            pieces->update(stream.data() + at, static_cast<uint32_t>(n));
            at += n;
        }
        EXPECT_EQ(finishHex(*pieces), expected) << a.name << " in pieces";
        ++judged;
    }
    if (judged == 0)
        MISSING_PREREQUISITE() << "neither md5sum nor sha1sum present";
}

} // namespace
