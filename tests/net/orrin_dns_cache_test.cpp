/*
 * Tests DnsCache with explicit timestamps in seconds. It covers lifetimes taken from record TTLs,
 * case-insensitive keys, eviction when full, capacity changes, copies, and the wall-clock
 * overloads. Helpers build A records for host.example keyed by name and type 1. Each lookup
 * reports HIT, STALE, NEGATIVE or MISS, and the returned records have their TTLs cut to the time
 * left.
 */
#include "dns_test_records.h"
#include "orrin_dns_cache.h"

#include <gtest/gtest.h>

using namespace orrin;
using dns_test::addressRecord;

namespace {

// A fixed "now" keeps the lifetimes exact without waiting on the clock.
constexpr int64_t T0 = 212000000000;

DnsResponseRecords recordsWithTtls(std::initializer_list<uint32_t> ttls)
{
    DnsResponseRecords records;
    uint8_t last = 1;
    for (uint32_t ttl : ttls)
        records.addAnswer(addressRecord("host.example", {192, 0, 2, last++}, ttl));
    return records;
}

// The lifetime runs from built, so ttl 100 built at T0 lapses at T0 + 100.
DnsCacheEntry liveEntry(const char* name, uint32_t ttl, int64_t built = T0)
{
    return DnsCacheEntry(DnsCacheKey(String(name), 1), recordsWithTtls({ttl}), built);
}

int32_t statusOf(const DnsCache& cache, const char* name, int64_t now, uint16_t type = 1)
{
    return cache.lookup(type, String(name), now).getStatus();
}

} // namespace

TEST(DnsCache, LifetimesCutTtlsAndLapseToStale)
{
    DnsCache cache;
    cache.put(DnsCacheEntry(DnsCacheKey(String("host.example"), 1), recordsWithTtls({300, 60}), T0), T0);
    // The upper-case lookup finds the lower-case key. The lifetime follows the shortest TTL, 60,
    // so at T0 + 10 both records show 50, including the one stored with 300.
    DnsCacheAnswer hit = cache.lookup(1, String("HOST.example"), T0 + 10);
    ASSERT_EQ(DnsCacheAnswer::HIT, hit.getStatus());
    ASSERT_EQ(2u, hit.getRecords().getAnswers().size());
    for (const DnsResourceRecord& record : hit.getRecords().getAnswers())
        EXPECT_EQ(50u, record.getTtl());
    // At T0 + 60 the 60 s lifetime has just run out: the records still come back, marked STALE,
    // with TTL 0.
    DnsCacheAnswer stale = cache.lookup(1, String("host.example"), T0 + 60);
    ASSERT_EQ(DnsCacheAnswer::STALE, stale.getStatus());
    ASSERT_EQ(2u, stale.getRecords().getAnswers().size());
    EXPECT_EQ(0u, stale.getRecords().getAnswers().front().getTtl());
    EXPECT_EQ(DnsCacheAnswer::MISS, statusOf(cache, "host.example", T0, 28));

    // This form takes a lifetime of 60 and no records, giving a negative entry that stays NEGATIVE
    // through T0 + 59.
    cache.put(DnsCacheEntry(DnsCacheKey(String("none.example"), 1), 60, T0), T0);
    DnsCacheAnswer negative = cache.lookup(1, String("none.example"), T0 + 59);
    EXPECT_EQ(DnsCacheAnswer::NEGATIVE, negative.getStatus());
    EXPECT_TRUE(negative.getRecords().isEmpty());
    EXPECT_EQ(DnsCacheAnswer::STALE, statusOf(cache, "none.example", T0 + 60));

    // A TTL of 0 gives an entry that is lapsed from the start.
    cache.put(liveEntry("zero.example", 0), T0);
    EXPECT_EQ(DnsCacheAnswer::STALE, statusOf(cache, "zero.example", T0));
}

TEST(DnsCache, KeysIgnoreCaseAndStoringAgainMovesToTheEnd)
{
    DnsCache cache;
    cache.setCapacity(2);
    cache.put(liveEntry("A.example", 100), T0);
    cache.put(liveEntry("b.example", 100), T0);
    // a.EXAMPLE replaces A.example rather than adding a third entry, so the size stays 2.
    cache.put(liveEntry("a.EXAMPLE", 200), T0);
    EXPECT_EQ(2u, cache.size());
    // Type 28 under the same name is a separate key, so storing it into the full cache forces an
    // eviction.
    cache.put(DnsCacheEntry(DnsCacheKey(String("a.example"), 28), recordsWithTtls({100}), T0), T0);
    // b was stored before the second store of a, so b is evicted.
    EXPECT_EQ(DnsCacheAnswer::MISS, statusOf(cache, "b.example", T0 + 1));
    // The replacement's TTL of 200 applies, so a is still a hit at T0 + 150.
    EXPECT_EQ(DnsCacheAnswer::HIT, statusOf(cache, "a.example", T0 + 150));
    EXPECT_EQ(DnsCacheAnswer::HIT, statusOf(cache, "a.example", T0 + 1, 28));
}

TEST(DnsCache, FullCacheMakesRoom)
{
    struct Case {
        const char* what;
        uint32_t firstTtl, secondTtl, newTtl;
        int64_t storeAt;
        // first, second and added are the statuses expected when the three names are looked up at
        // storeAt.
        int32_t first, second, added;
    } cases[] = {
        {"both live: the oldest goes", 100, 100, 100, T0 + 1, DnsCacheAnswer::MISS, DnsCacheAnswer::HIT,
         DnsCacheAnswer::HIT},
        {"second lapsed: it is purged", 100, 5, 100, T0 + 10, DnsCacheAnswer::HIT, DnsCacheAnswer::MISS,
         DnsCacheAnswer::HIT},
        {"both lapsed: the earlier expiry goes", 8, 5, 100, T0 + 10, DnsCacheAnswer::STALE, DnsCacheAnswer::MISS,
         DnsCacheAnswer::HIT},
        {"equal expiries: the first stored goes", 5, 5, 100, T0 + 10, DnsCacheAnswer::MISS, DnsCacheAnswer::STALE,
         DnsCacheAnswer::HIT},
    };
    // For example, in the third case both stored entries have lapsed by T0 + 10 (at T0 + 8 and T0
    // + 5); the one that expired at T0 + 5 goes, and first stays STALE.
    for (const Case& c : cases) {
        DnsCache cache;
        cache.setCapacity(2);
        cache.put(liveEntry("first.example", c.firstTtl), T0);
        cache.put(liveEntry("second.example", c.secondTtl), T0);
        cache.put(liveEntry("new.example", c.newTtl, c.storeAt), c.storeAt);
        EXPECT_EQ(c.first, statusOf(cache, "first.example", c.storeAt)) << c.what;
        EXPECT_EQ(c.second, statusOf(cache, "second.example", c.storeAt)) << c.what;
        EXPECT_EQ(c.added, statusOf(cache, "new.example", c.storeAt)) << c.what;
        EXPECT_EQ(2u, cache.size()) << c.what;
    }

    // A dead entry never evicts a live one.
    DnsCache cache;
    cache.setCapacity(1);
    cache.put(liveEntry("live.example", 100), T0);
    // Built at T0 - 50 with a TTL of 1, this entry has lapsed before it is stored, so the single
    // slot keeps live.example.
    cache.put(liveEntry("dead.example", 1, T0 - 50), T0);
    EXPECT_EQ(DnsCacheAnswer::HIT, statusOf(cache, "live.example", T0));
    EXPECT_EQ(DnsCacheAnswer::MISS, statusOf(cache, "dead.example", T0));
}

TEST(DnsCache, CapacityLimitsAndCopiesShareUntilWritten)
{
    DnsCache cache;
    const char* names[] = {"1.example", "2.example", "3.example", "4.example", "5.example"};
    for (const char* name : names)
        cache.put(liveEntry(name, 100), T0);
    // The copy is taken before the shrink and keeps all five entries.
    DnsCache copy = cache;
    // Shrinking to 3 drops the two earliest stored entries, 1 and 2.
    cache.setCapacity(3);
    EXPECT_EQ(3u, cache.size());
    EXPECT_EQ(DnsCacheAnswer::MISS, statusOf(cache, "2.example", T0));
    EXPECT_EQ(DnsCacheAnswer::HIT, statusOf(cache, "3.example", T0));
    EXPECT_EQ(5u, copy.size());
    // The copy's indexes were rebuilt over its own entries.
    copy.put(liveEntry("6.example", 100), T0);
    EXPECT_EQ(DnsCacheAnswer::HIT, statusOf(copy, "1.example", T0));
    EXPECT_EQ(6u, copy.size());

    // Capacity 0 empties the cache, and a later put keeps nothing.
    cache.setCapacity(0);
    EXPECT_EQ(0u, cache.size());
    cache.put(liveEntry("7.example", 100), T0);
    EXPECT_EQ(DnsCacheAnswer::MISS, statusOf(cache, "7.example", T0));
}

TEST(DnsCache, WallClockFormsUseTheCurrentSecond)
{
    DnsCache cache;
    // Without timestamps, put and lookup use the current second, so at most a couple of seconds of
    // the 3600 TTL may have passed between them.
    cache.put(DnsCacheEntry(DnsCacheKey(String("now.example"), 1), recordsWithTtls({3600})));
    const DnsCacheAnswer answer = cache.lookup(1, String("now.example"));
    ASSERT_EQ(DnsCacheAnswer::HIT, answer.getStatus());
    EXPECT_LE(answer.getRecords().getAnswers().front().getTtl(), 3600u);
    EXPECT_GE(answer.getRecords().getAnswers().front().getTtl(), 3598u);
}
