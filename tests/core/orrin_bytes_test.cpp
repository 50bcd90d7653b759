/*
 * Exercises Bytes, which keeps up to 15 bytes inside the object and larger content in a
 * reference-counted block with 64 bytes of headroom in front and a NUL after the end. Copies share
 * the block, and each writing call unshares it first, so the helpers below find the block as
 * data() minus headroom(). The tests walk the size steps, sharing, front erase, prepend through
 * the headroom, the two-step prepareAppend and fix, unsigned comparison, secure marking and taking
 * over a String's storage. They also cover bounded queue-like use, copies in many threads and a
 * randomized run against std::string.
 */
#include "orrin_bytes.h"
#include "orrin_exception.h"
#include "orrin_memory_util.h"
#include "orrin_string.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using orrin::Bytes;
using orrin::MemoryUtil;

// Runs f and returns the code of the orrin::exception it raises, or -1 when nothing is raised, so
// a missing exception fails the comparison with the expected code.
template <typename F>
int32_t thrownCode(F f)
{
    try {
        f();
    } catch (const orrin::exception& e) {
        return e.getCode();
    }
    return -1;
}

// Views character text as bytes for the Bytes interfaces.
const uint8_t* U(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

// Copies exactly length() bytes, so embedded NUL bytes are kept.
std::string text(const Bytes& b) { return std::string(reinterpret_cast<const char*>(b.data()), b.length()); }

// The payload pointer of the block holding b's content.
const uint8_t* blockOf(const Bytes& b) { return b.data() - b.headroom(); }

// Inline content starts at the object's own address, so a block pointer equal to &b means the
// bytes live in the object.
bool isInline(const Bytes& b) { return reinterpret_cast<const void*>(blockOf(b)) == reinterpret_cast<const void*>(&b); }

TEST(Bytes, FifteenBytesStayInlineAndTheSixteenthMovesToABlockWithHeadroom)
{
    // Fifteen bytes fill the inline room exactly, with the NUL after them still inside the object.
    Bytes b(U("0123456789abcde"), 15);
    EXPECT_TRUE(isInline(b));
    EXPECT_EQ(b.capacity(), 15u);
    EXPECT_EQ(b.data()[15], 0);
    // The sixteenth byte needs a block; the smallest, 256 bytes of payload, leaves 256 - 64
    // headroom - 1 NUL = 191 bytes of capacity.
    b.append('f');
    EXPECT_FALSE(isInline(b));
    EXPECT_EQ(b.headroom(), 64u);
    EXPECT_EQ(b.capacity(), 191u);
    EXPECT_EQ(text(b), "0123456789abcdef");
    EXPECT_EQ(b.data()[16], 0);
}

TEST(Bytes, StorageGrowsIn256ByteStepsThenIn1KStepsOfHeaderPlusPayload)
{
    // capacity = payload - 64 bytes of headroom - 1 for the NUL; the payload
    // for a request of s = n + 65 bytes is s rounded to 256 below 4095, else
    // header (32) plus payload rounded to 1 KB.
    struct Case {
        uint32_t reserve;
        uint32_t capacity;
    };
    // Worked examples: 192 needs 192 + 65 = 257, rounded to 512, giving 447; 10000 needs 10065,
    // plus the 32-byte header is 10097, rounded to 10240, giving a 10208 payload and 10143
    // capacity.
    const Case cases[] = {{16, 191}, {191, 191}, {192, 447}, {3000, 3007}, {4000, 5088 - 65}, {10000, 10208 - 65}};
    for (const Case& c : cases) {
        Bytes b;
        b.reserve(c.reserve);
        EXPECT_EQ(b.capacity(), c.capacity) << c.reserve;
        EXPECT_EQ(b.headroom(), 64u);
        // The block's recorded size is the payload, so it equals capacity plus 64 headroom plus
        // the NUL in every case.
        EXPECT_EQ(MemoryUtil::getBlockSize(blockOf(b)), c.capacity + 65) << c.reserve;
    }
}

TEST(Bytes, CopySharesTheBlockAndWritingUnsharesIt)
{
    Bytes a;
    // 100 bytes exceed the 15 inline ones, so they go into a block that the copy can share.
    a.resize(100, 'x');
    Bytes b(a);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_EQ(MemoryUtil::getBlockRefCount(blockOf(a)), 2);

    // wdata() grants write access, which first gives b a private copy; a keeps the original block,
    // now held once.
    b.wdata()[0] = 'y';
    EXPECT_NE(a.data(), b.data());
    EXPECT_EQ(a.data()[0], 'x');
    EXPECT_EQ(b.data()[0], 'y');
    EXPECT_EQ(MemoryUtil::getBlockRefCount(blockOf(a)), 1);
    EXPECT_EQ(MemoryUtil::getBlockRefCount(blockOf(b)), 1);

    // Every writing operation unshares, never touching the other holder.
    Bytes c(a);
    c.append('z');
    Bytes d(a);
    d.prepend(U("p"), 1);
    Bytes e(a);
    // Erasing 10 bytes from position 5 leaves 90.
    e.erase(5, 10);
    Bytes f(a);
    f.replace(3, 1, 1, 'q');
    Bytes g(a);
    g.fill('w');
    EXPECT_EQ(text(a), std::string(100, 'x'));
    EXPECT_EQ(text(c), std::string(100, 'x') + "z");
    EXPECT_EQ(text(d), "p" + std::string(100, 'x'));
    EXPECT_EQ(e.length(), 90u);
    EXPECT_EQ(f.data()[3], 'q');
    EXPECT_EQ(text(g), std::string(100, 'w'));
}

TEST(Bytes, ErasingTheFrontAdvancesAndPrependReusesTheHeadroom)
{
    Bytes b;
    b.resize(100, 'a');
    const uint8_t* start = b.data();
    // Erasing at the front only moves the start forward inside the block, adding to the headroom;
    // prepending 10 bytes fills that space again, so data() returns to its first address.
    b.erase(0, 10);
    EXPECT_EQ(b.data(), start + 10);
    EXPECT_EQ(b.length(), 90u);
    b.prepend(U("0123456789"), 10);
    EXPECT_EQ(b.data(), start);
    EXPECT_EQ(text(b), "0123456789" + std::string(90, 'a'));
}

TEST(Bytes, PrependIntoTheHeadroomDoesNotMoveTheContent)
{
    Bytes b;
    b.resize(20, 'c');
    const uint8_t* content = b.data();
    b.prepend(U("HDR"), 3);
    EXPECT_EQ(b.data() + 3, content);
    // Three bytes taken from the 64 of headroom leave 61.
    EXPECT_EQ(b.headroom(), 61u);
    // More than the headroom moves the content behind the new bytes.
    std::string big(100, 'h');
    // 100 bytes exceed the 61 left, so the content has to move; only the resulting text is
    // checked.
    b.prepend(U(big.c_str()), 100);
    EXPECT_EQ(text(b), big + "HDR" + std::string(20, 'c'));
}

TEST(Bytes, ReplaceOfOneByteChangesOnlyThatByte)
{
    Bytes b(U("abcdef"), 6);
    b.replace(0, 1, 1, 0xA0);
    EXPECT_EQ(text(b), "\xA0" "bcdef");
    // A length past the end is cut to the rest: "cdef" becomes "zz".
    b.replace(2, 100, 2, 'z');
    EXPECT_EQ(text(b), "\xA0" "bzz");
    b.replace(0, 4, 4, '-');
    EXPECT_EQ(text(b), "----");
    // Position 5 lies past the four bytes and raises.
    EXPECT_EQ(thrownCode([&] { b.replace(5, 0, 1, 'x'); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
}

TEST(Bytes, FixBeyondTheGrantedRoomRaisesAndKeepsTheContent)
{
    Bytes b(U("abc"), 3);
    // prepareAppend hands out room after the content; bytes written there count only once fix
    // commits them.
    orrin::bytes room = b.prepareAppend(4);
    std::memcpy(room.data, "defg", 4);
    uint32_t spare = b.capacity() - b.length();
    // Committing one byte more than the spare capacity raises and leaves the length at 3.
    EXPECT_EQ(thrownCode([&] { b.fix(spare + 1); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(text(b), "abc");
    b.fix(4);
    EXPECT_EQ(text(b), "abcdefg");
    // fix also writes the NUL after the new end.
    EXPECT_EQ(b.data()[7], 0);
}

TEST(Bytes, FixOnASharedBlockHasNoRoom)
{
    Bytes a;
    a.resize(20, 'a');
    Bytes b(a);
    // While a also holds the block, b has no room of its own to commit into, so fix raises and a
    // is untouched.
    EXPECT_EQ(thrownCode([&] { b.fix(1); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE);
    EXPECT_EQ(a.length(), 20u);
}

TEST(Bytes, TruncoutCopiesWhatFollowsThePosition)
{
    Bytes b(U("abcdef"), 6);
    uint8_t out[8] = {};
    // A null destination is accepted in this call, which yields 0, but raises in the last call
    // below.
    EXPECT_EQ(b.truncout(nullptr, 6, 3), 0u);
    EXPECT_EQ(b.truncout(out, 4, 10), 2u);
    EXPECT_EQ(std::memcmp(out, "ef", 2), 0);
    EXPECT_EQ(b.truncout(out, 3), 3u);
    EXPECT_EQ(std::memcmp(out, "abc", 3), 0);
    EXPECT_EQ(thrownCode([&] { b.truncout(nullptr, 0, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
}

TEST(Bytes, NullDataWithALengthIsRejected)
{
    Bytes b(U("keep"), 4);
    // A null pointer with a nonzero length raises ARGUMENT_REQUIRED from the constructor and from
    // assign, append and prepend, leaving b as it was; with zero length, append and prepend do
    // nothing and assign empties.
    EXPECT_EQ(thrownCode([] { Bytes x(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { b.assign(nullptr, 2); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { b.append(nullptr, 2); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(thrownCode([&] { b.prepend(nullptr, 2); }), orrin::ErrorCode::ARGUMENT_REQUIRED);
    EXPECT_EQ(text(b), "keep");
    b.append(nullptr, 0);
    b.prepend(nullptr, 0);
    EXPECT_EQ(text(b), "keep");
    b.assign(nullptr, 0);
    EXPECT_TRUE(b.isEmpty());
}

TEST(Bytes, CompareIsUnsignedWithAProperPrefixFirst)
{
    struct Case {
        std::string a, b;
        int expected;
    };
    // Bytes compare as unsigned values, so 0xE3 sorts after 'A'; a proper prefix sorts first; an
    // embedded NUL is compared like any byte.
    const Case cases[] = {
        {"\xE3", "A", 1}, {"A", "\xE3", -1}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},
        {"", "a", -1},    {"abc", "abc", 0}, {std::string("a\0b", 3), std::string("a\0c", 3), -1},
    };
    for (const Case& c : cases) {
        Bytes a(U(c.a.data()), c.a.size());
        Bytes b(U(c.b.data()), c.b.size());
        EXPECT_EQ(a.compare(b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(a < b, c.expected < 0);
        EXPECT_EQ(a == b, c.expected == 0);
        // Comparison against a cbytes view must agree with the Bytes comparison.
        EXPECT_EQ(a != orrin::cbytes(b), c.expected != 0);
    }
}

TEST(Bytes, ClearReleasesASharedBlockButKeepsItsOwn)
{
    Bytes a;
    a.resize(50, 'a');
    const uint8_t* block = blockOf(a);
    Bytes b(a);
    // b was only sharing, so clear drops its reference and returns it to inline storage.
    b.clear();
    EXPECT_TRUE(isInline(b));
    EXPECT_EQ(MemoryUtil::getBlockRefCount(block), 1);
    // a holds the block alone, so clear keeps the block, empties it and writes the NUL at its
    // start.
    a.clear();
    EXPECT_EQ(blockOf(a), block);
    EXPECT_TRUE(a.isEmpty());
    EXPECT_EQ(a.data()[0], 0);
}

TEST(Bytes, AppendingAnotherBytesToAnEmptyOneShares)
{
    Bytes a;
    a.resize(40, 's');
    Bytes b;
    // Appending to an empty Bytes shares the source's block instead of copying.
    b.append(a);
    EXPECT_EQ(b.data(), a.data());
    // The second append writes into a shared block, so b unshares first and a keeps its 40 bytes.
    b.append(a);
    EXPECT_EQ(text(b), std::string(80, 's'));
    EXPECT_EQ(text(a), std::string(40, 's'));
}

TEST(Bytes, OperationsWithTheirOwnContentAsSource)
{
    Bytes b(U("abcdefghij"), 10);
    // Sources inside b's own content must still be read correctly while b grows or moves: the
    // whole content appended to itself doubles it, and "de" taken from near the end is prepended.
    b.append(b.data() + 2, 3);
    EXPECT_EQ(text(b), "abcdefghijcde");
    b.append(b.data(), b.length());
    EXPECT_EQ(text(b), "abcdefghijcdeabcdefghijcde");
    b.prepend(b.data() + 24, 2);
    EXPECT_EQ(text(b), "deabcdefghijcdeabcdefghijcde");
    b.assign(b.data() + 2, 5);
    EXPECT_EQ(text(b), "abcde");
}

TEST(Bytes, SecureMarksEveryBlockAndWipesTheInlineBytes)
{
    Bytes b(U("secret"), 6);
    // Once set, the secure mark goes to each block b gets later, to copies and to the private
    // block made on unsharing; clearing it unmarks the current block.
    b.setSecure(true);
    b.append(U("0123456789abcdef"), 16);
    EXPECT_TRUE(MemoryUtil::isBlockSecure(blockOf(b)));
    b.reserve(5000);
    EXPECT_TRUE(MemoryUtil::isBlockSecure(blockOf(b)));
    Bytes copy(b);
    EXPECT_TRUE(copy.isSecure());
    copy.wdata()[0] = 'S';
    EXPECT_TRUE(MemoryUtil::isBlockSecure(blockOf(copy)));
    b.setSecure(false);
    EXPECT_FALSE(MemoryUtil::isBlockSecure(blockOf(b)));

    // Placement new into raw storage keeps the object's bytes readable after the destructor runs.
    alignas(Bytes) unsigned char place[sizeof(Bytes)];
    Bytes* inlined = new (place) Bytes(U("key-material"), 12);
    inlined->setSecure(true);
    inlined->~Bytes();
    // Twelve bytes are inline, so the destructor of a secure Bytes must zero the object's first 16
    // bytes, where the content and its NUL lay.
    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ(place[i], 0) << i;
}

TEST(Bytes, TakesOverTheStorageOfAString)
{
    orrin::String s("a text longer than fifteen bytes");
    // A Bytes built from or assigned a String shares its storage at the address c_str() returns;
    // appending then unshares, so the String keeps its text.
    Bytes b(s);
    EXPECT_EQ(reinterpret_cast<const char*>(b.data()), s.c_str());
    b.append('!');
    EXPECT_EQ(text(b), "a text longer than fifteen bytes!");
    EXPECT_EQ(std::string(s.c_str()), "a text longer than fifteen bytes");
    Bytes c;
    c = s;
    EXPECT_EQ(reinterpret_cast<const char*>(c.data()), s.c_str());
}

// Appending at the end while erasing at the front (at the very start or just
// behind it) must not carry the freed front into ever larger blocks.
TEST(Bytes, QueueLikeUseKeepsTheBlockBounded)
{
    const uint8_t chunk[100] = {};
    for (uint32_t erasePos : {0u, 1u}) {
        Bytes b;
        b.append(chunk, 50);
        // Each round appends 100 bytes and erases 100 at position 0 or 1, holding the length at 50
        // while freed space gathers at the front; after 20000 rounds the block must still be at
        // most 8192 bytes.
        for (int i = 0; i < 20000; ++i) {
            b.append(chunk, 100);
            b.erase(erasePos, 100);
        }
        EXPECT_EQ(b.length(), 50u);
        EXPECT_LE(MemoryUtil::getBlockSize(blockOf(b)), 8192u) << "erasing at " << erasePos;
    }
}

// Copies of one block in several threads: every write unshares, and the
// counts change atomically, so the original never changes and every block is
// freed exactly once (the sanitizer builds check the latter).
TEST(Bytes, CopiesSharingABlockMayLiveInDifferentThreads)
{
    Bytes original;
    original.resize(1000, 'o');
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t) {
        // Each thread copies the shared original by constructor and by assignment, then writes
        // into one copy and appends to the other; both writes must unshare.
        threads.emplace_back([&original, &mismatches, t] {
            for (int i = 0; i < 2000; ++i) {
                Bytes copy(original);
                Bytes second;
                second = copy;
                copy.wdata()[i % 1000] = static_cast<uint8_t>('a' + t);
                second.append(static_cast<uint8_t>(t));
                // A mismatch is counted rather than asserted inside the thread, and the counts are
                // checked after joining.
                if (original.data()[i % 1000] != 'o' || second.length() != 1001 || copy.data()[i % 1000] == 'o')
                    mismatches[t]++;
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int m : mismatches)
        EXPECT_EQ(m, 0);
    // All copies are gone after the joins, so the original's block is held once again.
    EXPECT_EQ(MemoryUtil::getBlockRefCount(blockOf(original)), 1);
    EXPECT_EQ(text(original), std::string(1000, 'o'));
}

// Random edits applied to a Bytes and to std::string in step: every gap
// step direction, headroom use, unsharing and growth has to keep the content
// identical to the model.
TEST(Bytes, RandomEditsMatchAStdStringModel)
{
    // A fixed seed makes any failing step repeatable.
    std::mt19937 rng(20261212);
    Bytes b;
    std::string model;
    Bytes keeper;
    std::string kept;
    // pick(n) gives a value from 0 to n inclusive.
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(rng() % (n + 1)); };
    for (int step = 0; step < 20000; ++step) {
        uint32_t len = b.length();
        // Chunks are mostly up to 20 bytes, up to 300 on every seventh step and up to 6000 on
        // every 97th, so growth reaches the larger block sizes.
        std::string chunk(pick(step % 97 == 0 ? 6000 : step % 7 == 0 ? 300 : 20), static_cast<char>('a' + step % 26));
        switch (rng() % 9) {
        case 0:
            b.append(U(chunk.data()), chunk.size());
            model += chunk;
            break;
        case 1:
            b.prepend(U(chunk.data()), chunk.size());
            model.insert(0, chunk);
            break;
        case 2: {
            // Positions and lengths may reach past the end; Bytes and std::string must clip them
            // the same way.
            uint32_t pos = pick(len), n = pick(len / 8 + 1);
            b.erase(pos, n);
            model.erase(pos, n);
            break;
        }
        case 3: {
            uint32_t pos = pick(len), n = pick(len / 8 + 1), count = pick(40);
            b.replace(pos, n, count, 'R');
            model.replace(pos, std::min<size_t>(n, len - pos), count, 'R');
            break;
        }
        case 4: {
            // The new length is len + 50 - pick(100), floored at 0, so resize both grows and
            // shrinks by up to 50.
            uint32_t n = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(len) + 50 - pick(100)));
            b.resize(n, 'F');
            model.resize(n, 'F');
            break;
        }
        case 5:
            // keeper shares b's block, so later writes to b must unshare it and leave keeper equal
            // to kept.
            keeper = b;
            kept = model;
            break;
        case 6:
            if (len > 0) {
                uint32_t pos = pick(len - 1);
                b.wdata()[pos] = 'W';
                model[pos] = 'W';
            }
            break;
        case 7:
            // Clearing only one time in twenty lets the content grow.
            if (rng() % 20 == 0) {
                b.clear();
                model.clear();
            }
            break;
        default: {
            // Front erases of up to 30 bytes drive the headroom path.
            uint32_t n = pick(std::min<uint32_t>(len, 30));
            b.erase(0, n);
            model.erase(0, n);
            break;
        }
        }
        ASSERT_EQ(text(b), model) << "step " << step;
        // The NUL after the end must hold after every kind of edit.
        ASSERT_EQ(b.data()[b.length()], 0) << "step " << step;
        ASSERT_LE(b.length(), b.capacity());
        ASSERT_EQ(text(keeper), kept) << "step " << step;
        // Caps the content at 100000 bytes.
        if (model.size() > 100000) {
            b.clear();
            model.clear();
        }
    }
}

} // namespace
