// The contract every hasher shares: buffer checks, the cached digest, reuse
// after init, independence of how the message is cut into updates, and no
// trace of a message left after init or destruction.

#include "orrin_digest_test_util.h"
#include "orrin_exception.h"
#include "orrin_sha_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using digest_test::algorithms;
using digest_test::digestHex;
using digest_test::finishHex;
using digest_test::hex;
using digest_test::pattern;

template <typename F>
int32_t raisedCode(F&& f)
{
    try {
        f();
    } catch (const orrin::logic_exception& e) {
        EXPECT_STREQ(e.what(), "");
        return e.getCode();
    }
    return 0;
}

TEST(Hasher, FinishBufferOfExactSizeOrRaises)
{
    const auto message = pattern(100);
    for (const auto& a : algorithms()) {
        auto h = a.make();
        const std::string expected = digestHex(*h, message.data(), message.size());
        const uint32_t size = h->size();

        h->init();
        h->update(message.data(), 100);
        std::vector<uint8_t> out(size + 1, 0xEE);
        EXPECT_EQ(raisedCode([&] { h->finish(out.data(), size - 1); }), orrin::ErrorCode::INDEX_OUT_OF_RANGE) << a.name;
        EXPECT_EQ(out[0], 0xEE) << a.name << ": a refused finish wrote";
        EXPECT_EQ(raisedCode([&] { h->finish(nullptr, size); }), orrin::ErrorCode::ARGUMENT_REQUIRED) << a.name;
        // The refused calls left the message intact.
        EXPECT_EQ(h->finish(out.data(), size), size) << a.name;
        EXPECT_EQ(hex(out.data(), size), expected) << a.name;
        EXPECT_EQ(out[size], 0xEE) << a.name << ": wrote past the digest";
    }
}

TEST(Hasher, FinishIsCachedUntilInit)
{
    const auto message = pattern(300);
    for (const auto& a : algorithms()) {
        auto h = a.make();
        const std::string first = digestHex(*h, message.data(), 150);
        EXPECT_EQ(finishHex(*h), first) << a.name << ": second finish";
        h->update(message.data() + 150, 150);
        EXPECT_EQ(finishHex(*h), first) << a.name << ": update after finish changed the digest";

        h->init();
        h->update(message.data(), 150);
        EXPECT_EQ(finishHex(*h), first) << a.name << ": init did not start afresh";
        EXPECT_EQ(digestHex(*h, message.data(), 300), digestHex(*a.make(), message.data(), 300)) << a.name;
    }
}

TEST(Hasher, NullDataOnlyWithZeroLength)
{
    const auto message = pattern(40);
    for (const auto& a : algorithms()) {
        auto h = a.make();
        const std::string expected = digestHex(*h, message.data(), message.size());
        h->init();
        h->update(message.data(), 20);
        h->update(nullptr, 0);
        EXPECT_EQ(raisedCode([&] { h->update(nullptr, 1); }), orrin::ErrorCode::ARGUMENT_REQUIRED) << a.name;
        h->update(message.data() + 20, 20);
        EXPECT_EQ(finishHex(*h), expected) << a.name;
    }
}

// Every way of cutting messages of up to two blocks and a bit in two, and
// byte-at-a-time feeding, must give the one-call digest; this walks every
// position of the block buffer and both sides of each padding boundary.
TEST(Hasher, SplitsEqualOneCall)
{
    for (const auto& a : algorithms()) {
        for (bool extensions : {true, false}) {
            orrin::ShaExtensions::setEnabled(extensions);
            auto h = a.make();
            const size_t maxLength = 2 * a.block + 3;
            const auto message = pattern(maxLength, a.block);
            for (size_t length = 0; length <= maxLength; ++length) {
                const std::string whole = digestHex(*h, message.data(), length);
                for (size_t cut = 0; cut <= length; ++cut) {
                    h->init();
                    h->update(message.data(), static_cast<uint32_t>(cut));
                    h->update(message.data() + cut, static_cast<uint32_t>(length - cut));
                    ASSERT_EQ(finishHex(*h), whole) << a.name << " length " << length << " cut " << cut;
                }
                h->init();
                for (size_t i = 0; i < length; ++i)
                    h->update(message.data() + i, 1);
                ASSERT_EQ(finishHex(*h), whole) << a.name << " length " << length << " byte by byte";
            }
        }
    }
    orrin::ShaExtensions::setEnabled(true);
}

// A hasher built in zeroed storage, so that the bytes of two of them (the
// padding between members included) can be compared, before and after
// destruction.
template <class H>
class Placed {
public:
    template <class... Args>
    explicit Placed(Args... args) : hasher(new (storage) H(args...))
    {
    }
    ~Placed()
    {
        if (hasher != nullptr)
            hasher->~H();
    }
    Placed(const Placed&) = delete;
    Placed& operator=(const Placed&) = delete;

    void destroy()
    {
        hasher->~H();
        hasher = nullptr;
    }
    std::string bytes() const { return hex(storage, sizeof storage); }
    bool holds(const uint8_t* data, size_t length) const
    {
        return std::search(storage, storage + sizeof storage, data, data + length) != storage + sizeof storage;
    }

private:
    alignas(H) uint8_t storage[sizeof(H)] = {};

public:
    H* hasher;
};

// A message that leaves chaining values, a counted length and a partly
// filled block behind (the digest too, when finished): after init the
// object is byte for byte a fresh one, and a destroyed one is byte for byte
// a destroyed fresh one, without the digest.
template <class H, class... Args>
void expectNoTraceLeft(const char* name, uint32_t block, Args... args)
{
    SCOPED_TRACE(name);
    const auto secret = pattern(3 * block + 5, 11);
    const uint32_t partial = 2 * block + 3;
    uint8_t digest[64];

    Placed<H> fresh(args...);
    Placed<H> reset(args...);
    reset.hasher->update(secret.data(), partial);
    const uint32_t size = reset.hasher->finish(digest, sizeof digest);
    reset.hasher->update(secret.data(), block + 5);
    reset.hasher->init();
    EXPECT_EQ(reset.bytes(), fresh.bytes()) << "init left a trace of the message";

    Placed<H> unused(args...);
    unused.destroy();
    Placed<H> dropped(args...);
    dropped.hasher->update(secret.data(), partial);
    dropped.destroy();
    EXPECT_EQ(dropped.bytes(), unused.bytes()) << "the destructor left a trace of the message";

    Placed<H> finished(args...);
    finished.hasher->update(secret.data(), partial);
    ASSERT_EQ(finished.hasher->finish(digest, sizeof digest), size);
    ASSERT_TRUE(finished.holds(digest, size));
    finished.destroy();
    EXPECT_FALSE(finished.holds(digest, size)) << "the destructor left the digest";
}

TEST(Hasher, InitAndDestructionLeaveNoTrace)
{
    expectNoTraceLeft<orrin::Md2Hasher>("MD2", 16);
    expectNoTraceLeft<orrin::Md5Hasher>("MD5", 64);
    expectNoTraceLeft<orrin::Sha1Hasher>("SHA1", 64);
    for (uint32_t bits : {224u, 256u, 384u, 512u})
        expectNoTraceLeft<orrin::Sha2Hasher>(("SHA" + std::to_string(bits)).c_str(), bits <= 256 ? 64 : 128, bits);
}

} // namespace
