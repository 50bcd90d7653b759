/*
 * Tests a stream that chains several input streams and reads them in order. Once the current
 * stream has ended, a read moves on to the next one within the same call, but a short read from a
 * stream that has not ended comes back short. StubbornIstream models a source that learns its end
 * only from an empty read, and with reportsEnd false it never reports that end through isEnd.
 * Further tests cover argument errors, streams added after the end, and a byte-exact match with
 * cat over real files.
 */
#include "orrin_exception.h"
#include "orrin_file_istream.h"
#include "orrin_file_ostream.h"
#include "orrin_linked_istream.h"
#include "orrin_pointer_istream.h"
#include "orrin_stream_util.h"

#include "temp_dir.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace {

using test_support::TempDir;

// Delivers at most `piece` bytes per read and is never sure of its end
// until a read came back empty; without reportsEnd not even then (an empty
// read alone tells its end).
class StubbornIstream : public orrin::Istream {
public:
    // piece caps the bytes per call. With reportsEnd false, isEnd stays false for ever.
    StubbornIstream(std::string content, uint32_t piece, bool reportsEnd = true)
        : data(std::move(content)), piece(piece), reportsEnd(reportsEnd)
    {
    }
    bool isEnd() const override { return ended && reportsEnd; }
    uint32_t read(uint8_t* target, uint32_t length) override
    {
        // n is the least of the bytes left, the requested length and piece; it is 0 only once the
        // data has run out or length is 0.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>({data.size() - pos, length, piece}));
        std::copy(data.begin() + pos, data.begin() + pos + n, target);
        pos += n;
        // ended turns true only after a call that returned zero, so isEnd is still false right
        // after the last bytes were delivered.
        ended = n == 0;
        return n;
    }
    using orrin::Istream::read;
    uint32_t skip(uint32_t length) override
    {
        // Skips the same way read moves, without copying.
        uint32_t n = static_cast<uint32_t>(std::min<size_t>({data.size() - pos, length, piece}));
        pos += n;
        ended = n == 0;
        return n;
    }
    std::string data;
    size_t pos = 0;
    uint32_t piece;
    bool reportsEnd;
    bool ended = false;
};

// The length comes from strlen, so the terminating NUL is not part of the stream.
orrin::IstreamPtr over(const char* text)
{
    return orrin::IstreamPtr(
        new orrin::PointerIstream(orrin::cbytes(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)))));
}

TEST(LinkedIstream, AnEndedStreamGivesWayWithinOneRead)
{
    orrin::LinkedIstream in;
    in.addIstream(over("ab"));
    in.addIstream(over("cde"));
    uint8_t area[8] = {};
    // "ab" ends inside the call, and the read goes on into "cde": 2 + 2 = 4 bytes.
    EXPECT_EQ(in.read(area, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 4), "abcd");
    // Only "e" is left.
    EXPECT_EQ(in.read(area, 4), 1u);
    EXPECT_TRUE(in.isEnd());
    EXPECT_EQ(in.read(area, 4), 0u);
    // A stream added after the end makes the chain readable again.
    in.addIstream(over("f"));
    EXPECT_FALSE(in.isEnd());
    EXPECT_EQ(in.readUint8(), 'f');
}

TEST(LinkedIstream, AShortReadFromALiveStreamStaysShort)
{
    orrin::LinkedIstream in;
    in.addIstream(orrin::IstreamPtr(new StubbornIstream("abcdef", 2)));
    in.addIstream(over("gh"));
    uint8_t area[8];
    // The stubborn stream gives its piece of 2 and has not ended, so the read stops there instead
    // of reaching "gh".
    EXPECT_EQ(in.read(area, 4), 2u);
    // piece also limits skip, so only "cd" is passed over.
    EXPECT_EQ(in.skip(3), 2u);
    EXPECT_EQ(in.read(area, 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 2), "ef");
    // The stubborn stream learns of its end by an empty read; the next one
    // then follows in the same call.
    EXPECT_EQ(in.read(area, 4), 2u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 2), "gh");
    EXPECT_TRUE(in.isEnd());
}

TEST(LinkedIstream, AnEmptyReadEndsAStreamThatDoesNotSaySo)
{
    // The streams after it still come, in the same call.
    orrin::LinkedIstream in;
    in.addIstream(orrin::IstreamPtr(new StubbornIstream("ab", 8, false)));
    in.addIstream(over("cd"));
    in.addIstream(orrin::IstreamPtr(new StubbornIstream("", 8, false)));
    in.addIstream(over("efg"));
    uint8_t area[8] = {};
    // The first stream gives "ab" and has not yet had an empty read, so the call stops at 2.
    EXPECT_EQ(in.read(area, 8), 2u);
    // Its empty read now ends the first stream; "cd", the empty stubborn stream (ended by its own
    // empty read) and "efg" follow in the same call: 2 + 0 + 3 = 5.
    EXPECT_EQ(in.read(area, 8), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(area), 5), "cdefg");
    EXPECT_TRUE(in.isEnd());

    orrin::LinkedIstream skipped;
    skipped.addIstream(orrin::IstreamPtr(new StubbornIstream("xy", 8, false)));
    skipped.addIstream(over("z"));
    // The first skip covers "xy"; the second reaches the empty skip and then "z".
    EXPECT_EQ(skipped.skip(8), 2u);
    EXPECT_EQ(skipped.skip(8), 1u);
    EXPECT_TRUE(skipped.isEnd());
}

TEST(LinkedIstream, ArgumentErrors)
{
    orrin::LinkedIstream in;
    // A null stream pointer is rejected.
    EXPECT_THROW(in.addIstream(orrin::IstreamPtr()), orrin::exception);
    in.addIstream(over("x"));
    // A zero-length read may take a null target, but a read of one byte into null throws.
    EXPECT_EQ(in.read(nullptr, 0), 0u);
    EXPECT_THROW(in.read(nullptr, 1), orrin::exception);
}

// Files linked one after another must copy out exactly as `cat a b c`.
TEST(LinkedIstream, AgreesWithCat)
{
    // Without cat or cmp the test stops through MISSING_PREREQUISITE.
    if (std::system("command -v cat >/dev/null && command -v cmp >/dev/null") != 0)
        MISSING_PREREQUISITE() << "cat or cmp missing";
    TempDir dir;
    std::mt19937 rng(11);
    // The empty second file must be passed over without ending the chain.
    const size_t sizes[] = {5000, 0, 4096, 70001};
    std::string names;
    orrin::LinkedIstream in;
    for (size_t i = 0; i < 4; ++i) {
        std::string name = dir.file(("part" + std::to_string(i)).c_str());
        std::string data(sizes[i], '\0');
        for (auto& c : data)
            c = static_cast<char>(rng());
        std::ofstream(name, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
        names += " " + name;
        in.addIstream(orrin::IstreamPtr(new orrin::FileIstream(orrin::String(name.c_str()))));
    }
    const std::string result = dir.file("result");
    orrin::FileOstream out(orrin::String(result.c_str()), "cw", false);
    // The copy returns the total: 5000 + 0 + 4096 + 70001 = 79097 bytes.
    EXPECT_EQ(orrin::StreamUtil::copy(out, in), 5000u + 4096u + 70001u);
    // Closed before cmp reads the result file.
    out.close();
    // cmp -s compares cat's output ("-") with the result and exits 0 only if they are identical.
    EXPECT_EQ(std::system(("cat" + names + " | cmp -s - " + result).c_str()), 0);
}

} // namespace
