#include "orrin_rsa_blinding.h"
#include "orrin_rsa_util.h"
#include "orrin_secure_randomizer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

using orrin::BigInt;
using orrin::RsaBlinding;
using orrin::RsaUtil;

namespace {

orrin::Pkcs1RsaPrivateKey makeKey(uint32_t bits, uint32_t e)
{
    orrin::SecureRandomizer random;
    return RsaUtil::generateKeyPair(bits, e, random).getPrivateKey();
}

// A pair fits (n, e) when vi * vf^e = r^e * r^-e = 1 mod n.
bool fits(const BigInt& vi, const BigInt& vf, const BigInt& n, const BigInt& e)
{
    return vi.multiply(vf.modExp(e, n)).mod(n).compare(1) == 0;
}

struct Taken {
    BigInt vi;
    BigInt vf;
};

Taken take(const BigInt& n, const BigInt& e)
{
    Taken pair;
    EXPECT_TRUE(RsaBlinding::take(n, e, pair.vi, pair.vf));
    return pair;
}

} // namespace

// Past several fresh draws: every pair fits the key, is secret and new.
TEST(RsaBlinding, PairsFitTheKeyAndNeverRepeat)
{
    const orrin::Pkcs1RsaPrivateKey key = makeKey(512, 65537);
    std::set<std::string> seen;
    for (uint32_t use = 0; use < 2 * RsaBlinding::USES_PER_DRAW + 3; ++use) {
        const Taken pair = take(key.getModulus(), key.getPublicExponent());
        EXPECT_TRUE(fits(pair.vi, pair.vf, key.getModulus(), key.getPublicExponent())) << use;
        EXPECT_TRUE(pair.vi.getCore().isSecure());
        EXPECT_TRUE(pair.vf.getCore().isSecure());
        EXPECT_TRUE(seen.insert(pair.vi.toString().c_str()).second) << "pair repeated at use " << use;
    }
}

// More keys than the table keeps, and one modulus under two exponents: each
// pair belongs to the key it was asked for.
TEST(RsaBlinding, EachKeyGetsItsOwnPairs)
{
    std::vector<orrin::Pkcs1RsaPrivateKey> keys;
    for (uint32_t i = 0; i < RsaBlinding::KEYS_KEPT + 2; ++i)
        keys.push_back(makeKey(256, 65537));
    for (int round = 0; round < 3; ++round) {
        for (const auto& key : keys) {
            const Taken pair = take(key.getModulus(), key.getPublicExponent());
            EXPECT_TRUE(fits(pair.vi, pair.vf, key.getModulus(), key.getPublicExponent()));
        }
    }
    const BigInt& n = keys.front().getModulus();
    for (int64_t e : {3, 65537, 3}) {
        const Taken pair = take(n, BigInt(e));
        EXPECT_TRUE(fits(pair.vi, pair.vf, n, BigInt(e))) << e;
    }
}

TEST(RsaBlinding, NoPairBelowThree)
{
    for (int64_t n : {0, 1, 2}) {
        BigInt vi(7);
        BigInt vf(9);
        EXPECT_FALSE(RsaBlinding::take(BigInt(n), BigInt(3), vi, vf)) << n;
        EXPECT_EQ(0, vi.compare(7));
        EXPECT_EQ(0, vf.compare(9));
    }
}

// Threads taking pairs of one key at once never get the same pair, and their
// signatures stay right while the pairs are squared and redrawn under them.
TEST(RsaBlinding, ThreadsSharingAKeyNeverShareAPair)
{
    const orrin::Pkcs1RsaPrivateKey key = makeKey(512, 65537);
    const uint8_t x[] = {0x12, 0x34, 0x56};
    const orrin::Bytes expected = RsaUtil::applyPrivateKeyCrt(orrin::cbytes(x, sizeof x), key);
    constexpr int THREADS = 4;
    constexpr uint32_t ROUNDS = RsaBlinding::USES_PER_DRAW;
    std::vector<std::vector<std::string>> values(THREADS);
    std::vector<int> wrong(THREADS, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t round = 0; round < ROUNDS; ++round) {
                BigInt vi;
                BigInt vf;
                if (!RsaBlinding::take(key.getModulus(), key.getPublicExponent(), vi, vf) ||
                    !fits(vi, vf, key.getModulus(), key.getPublicExponent()))
                    ++wrong[t];
                values[t].push_back(vi.toString().c_str());
                if (RsaUtil::applyPrivateKeyCrt(orrin::cbytes(x, sizeof x), key) != expected)
                    ++wrong[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> seen;
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_EQ(0, wrong[t]) << "thread " << t;
        seen.insert(values[t].begin(), values[t].end());
    }
    EXPECT_EQ(size_t(THREADS) * ROUNDS, seen.size());
}
