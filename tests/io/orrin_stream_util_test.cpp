/*
 * Checks StreamUtil::copy. An ended stream is not read; a stream that never reports its end is
 * read once and the copy stops on a zero read. Random files are copied directly and through a
 * BufferedIstream with random read sizes, and the results are compared with cmp and sha256sum.
 */
#include "orrin_buffered_istream.h"
#include "orrin_file_istream.h"
#include "orrin_file_ostream.h"
#include "orrin_pointer_istream.h"
#include "orrin_bytes_ostream.h"
#include "orrin_stream_util.h"
#include "outside_tool.h"

#include "temp_dir.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

namespace {

using test_support::TempDir;

// Runs sha256sum and keeps the first 64 characters of its output, or returns an empty string if
// the output is shorter.
std::string digest(const std::string& path)
{
    std::string line = outside_tool::run("sha256sum " + path, std::string());
    return line.size() < 64 ? std::string() : line.substr(0, 64);
}

// An input stream that is not sure of its end must still copy to 0.
class EndUnknownIstream : public orrin::Istream {
public:
    // Counts each call and always returns false, so copy can stop only on a zero read.
    bool isEnd() const override { return isEndCalls++ > 0 && false; }
    uint32_t read(uint8_t*, uint32_t) override
    {
        ++reads;
        return 0;
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t) override { return 0; }
    mutable int isEndCalls = 0;
    int reads = 0;
};

class EndedIstream : public EndUnknownIstream {
public:
    bool isEnd() const override { return true; }
};

TEST(StreamUtil, CopyOfAnEndedStreamReadsNothing)
{
    EndedIstream ended;
    orrin::BytesOstream out;
    EXPECT_EQ(orrin::StreamUtil::copy(out, ended), 0u);
    // An ended stream is never read.
    EXPECT_EQ(ended.reads, 0);
    EndUnknownIstream unknown;
    EXPECT_EQ(orrin::StreamUtil::copy(out, unknown), 0u);
    // The single zero read ends the copy.
    EXPECT_EQ(unknown.reads, 1);
}

// Random data copied through the file streams, with and without a buffered
// stream taking random read sizes, must come out identical by cmp and by
// sha256sum.
TEST(StreamUtil, CopiesRandomFilesExactly)
{
    // The test is skipped when either tool is missing.
    if (std::system("command -v cmp >/dev/null && command -v sha256sum >/dev/null") != 0)
        MISSING_PREREQUISITE() << "cmp or sha256sum missing";
    TempDir dir;
    std::mt19937 rng(42);
    // The sizes cover empty input, one byte, both sides of 4096 and a large odd size.
    for (size_t size : {size_t(0), size_t(1), size_t(4096), size_t(4097), size_t(1000003)}) {
        const std::string source = dir.file("source");
        std::string data(size, '\0');
        for (auto& c : data)
            c = static_cast<char>(rng());
        std::ofstream(source, std::ios::binary).write(data.data(), static_cast<std::streamsize>(size));

        const std::string plain = dir.file("plain");
        {
            orrin::FileIstream in(orrin::String(source.c_str()));
            orrin::FileOstream out(orrin::String(plain.c_str()), "cw", false);
            EXPECT_EQ(orrin::StreamUtil::copy(out, in), size);
            out.close();
        }
        EXPECT_EQ(std::system(("cmp -s " + source + " " + plain).c_str()), 0) << size;

        const std::string pieces = dir.file("pieces");
        {
            auto file = orrin::IstreamPtr(new orrin::FileIstream(orrin::String(source.c_str())));
            orrin::BufferedIstream in(file, 4096, 1024);
            orrin::FileOstream out(orrin::String(pieces.c_str()), "cw", false);
            std::vector<uint8_t> area(9000);
            for (;;) {
                uint32_t want = std::uniform_int_distribution<uint32_t>(1, 9000)(rng);
                // Odd sizes use read, which may return less; even sizes use readAll. A zero result
                // means the end.
                uint32_t n = (want & 1) != 0 ? in.read(area.data(), want) : in.readAll(area.data(), want);
                if (n == 0)
                    break;
                out.writepd(area.data(), n);
            }
            EXPECT_TRUE(in.isEnd());
            out.close();
        }
        EXPECT_EQ(digest(pieces), digest(source)) << size;
        // Without this check, two failed digests would compare equal as empty strings.
        EXPECT_EQ(digest(source).size(), 64u);
    }
}

} // namespace
