/*
 * Tests LimitedIstream, which passes reads and skips through to an inner input stream up to a byte
 * limit. A short inner stream makes it throw once the inner data runs out, and a zero limit ends
 * it at once. Random read sizes over a file must deliver the same bytes as the prefix cut by head
 * -c.
 */
#include "orrin_exception.h"
#include "orrin_file_istream.h"
#include "orrin_file_ostream.h"
#include "orrin_limited_istream.h"
#include "orrin_pointer_istream.h"

#include "temp_dir.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

using test_support::TempDir;

void writeRandomFile(const std::string& path, size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(rng());
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

const uint8_t THREE[] = {1, 2, 3};

TEST(LimitedIstream, ShortInnerStreamRaisesWithCounts)
{
    orrin::LimitedIstream in(orrin::IstreamPtr(new orrin::PointerIstream(orrin::cbytes(THREE, 3))), 5);
    uint8_t area[8];
    // The limit is 5 but the inner stream holds 3 bytes, so the first read returns just those 3
    // without error.
    EXPECT_EQ(in.read(area, 8), 3u);
    EXPECT_FALSE(in.isEnd());
    try {
        // The next read finds nothing left before the limit and throws NO_MORE_DATA with the count
        // read so far and the limit, 3/5.
        in.read(area, 8);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_EQ(e.getCode(), orrin::ErrorCode::NO_MORE_DATA);
        EXPECT_STREQ(e.what(), "No more data: 3/5.");
    }
    // After the error the stream still reports not at end, and further skips and reads keep
    // throwing.
    EXPECT_FALSE(in.isEnd());
    EXPECT_THROW(in.skip(1), orrin::exception);
    EXPECT_THROW(in.read(nullptr, 1), orrin::exception);
}

TEST(LimitedIstream, ZeroLimitEndsAtOnceWithoutTouchingTheInnerStream)
{
    auto inner = orrin::IstreamPtr(new orrin::PointerIstream(orrin::cbytes(THREE, 3)));
    orrin::LimitedIstream in(inner, 0);
    uint8_t area[4];
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ(in.read(area, 4), 0u);
    EXPECT_EQ(in.skip(4), 0u);
    // The inner stream still yields its first byte, 1, so nothing was read from it.
    EXPECT_EQ(inner->readUint8(), 1);
    try {
        // The constructor rejects a null inner stream.
        orrin::LimitedIstream bad(orrin::IstreamPtr(), 1);
        FAIL();
    } catch (const orrin::exception& e) {
        EXPECT_STREQ(e.what(), "Input stream is required.");
    }
}

// The limited stream must deliver exactly what `head -c` cuts from a file,
// whatever the sizes of the reads and skips it gets.
TEST(LimitedIstream, AgreesWithHeadUnderRandomReadSizes)
{
    // The comparison needs the head and cmp tools on the path; without them the test reports a
    // missing prerequisite.
    if (std::system("command -v head >/dev/null && command -v cmp >/dev/null") != 0)
        MISSING_PREREQUISITE() << "head or cmp missing";
    TempDir dir;
    const std::string source = dir.file("source");
    writeRandomFile(source, 300000, 5);
    std::mt19937 rng(6);
    // The limits cover zero, one byte, both sides of 4096, an odd middle value and the whole
    // 300000-byte file.
    for (uint64_t limit : {0ull, 1ull, 4095ull, 4096ull, 123457ull, 300000ull}) {
        auto file = orrin::IstreamPtr(new orrin::FileIstream(orrin::String(source.c_str())));
        orrin::LimitedIstream in(file, limit);
        const std::string result = dir.file("result");
        orrin::FileOstream out(orrin::String(result.c_str()), "cw", false);
        std::vector<uint8_t> area(10000);
        while (!in.isEnd()) {
            // Read sizes from 1 to 10000 are drawn at random, and only the count the read returns
            // is written, since a read may deliver fewer bytes than asked.
            uint32_t n = in.read(area.data(), std::uniform_int_distribution<uint32_t>(1, 10000)(rng));
            out.write(area.data(), n);
        }
        out.close();
        // cmp -s exits with 0 only when the head output and the result file match byte for byte.
        std::string command = "head -c " + std::to_string(limit) + " " + source + " | cmp -s - " + result;
        EXPECT_EQ(std::system(command.c_str()), 0) << limit;
    }
}

} // namespace
