/*
 * Tests OpensslServerSessionCache, a bounded store of SSL_SESSION references keyed by session id.
 * It covers eviction of the least recently used entry when full, replacement on a repeated id, the
 * reference findSession hands out, the zero-size case, refusal of null and concurrent use. Each
 * test session carries a named marker in ex_data whose free function records the name. freed()
 * therefore shows exactly which sessions OpenSSL has released.
 */
#include "orrin_openssl_server_session_cache.h"

#include "expect_raise.h"
#include "orrin_openssl_system.h"

#include <gtest/gtest.h>

#include <openssl/ssl.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using orrin::Bytes;
using orrin::OpensslServerSessionCache;

namespace {

// Sessions that tell when OpenSSL frees them: a marker under an index of
// our own whose free function notes the session's name.
class SessionCacheTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        orrin::OpensslSystem::initialize();
        // noteFreed is registered as this index's free function, so it runs once for each freed
        // session that carries a marker.
        markerIndex = CRYPTO_get_ex_new_index(CRYPTO_EX_INDEX_SSL_SESSION, 0, nullptr, nullptr, nullptr, &noteFreed);
        ASSERT_GE(markerIndex, 0);
    }
    void SetUp() override { freed().clear(); }

    // A new session with this id, named for the free notes; the test owns
    // the one reference it comes with.
    static SSL_SESSION* makeSession(const std::string& id, const std::string& name)
    {
        // The new session comes with one reference, owned by the caller.
        SSL_SESSION* session = SSL_SESSION_new();
        SSL_SESSION_set1_id(session, reinterpret_cast<const unsigned char*>(id.data()),
                            static_cast<unsigned int>(id.size()));
        SSL_SESSION_set_ex_data(session, markerIndex, new std::string(name));
        return session;
    }
    // Adds a new session and drops the test's reference: only the cache
    // keeps it alive afterwards.
    static SSL_SESSION* addNew(OpensslServerSessionCache& cache, const std::string& id, const std::string& name)
    {
        SSL_SESSION* session = makeSession(id, name);
        cache.addSession(session);
        // The cache took its own reference, so this free leaves the cache as the only holder; the
        // returned pointer is valid only while the cache keeps it and serves for comparison.
        SSL_SESSION_free(session);
        return session;
    }
    // The session with the id, its found reference dropped again; null when
    // not cached.
    static SSL_SESSION* find(OpensslServerSessionCache& cache, const std::string& id)
    {
        // findSession hands back a new reference, dropped here so the helper reports which session
        // is cached without changing who holds it.
        SSL_SESSION* session =
            cache.findSession(Bytes(reinterpret_cast<const uint8_t*>(id.data()), static_cast<uint32_t>(id.size())));
        if (session != nullptr)
            SSL_SESSION_free(session);
        return session;
    }
    static std::set<std::string>& freed()
    {
        static std::set<std::string> names;
        return names;
    }

private:
    static void noteFreed(void*, void* marker, CRYPTO_EX_DATA*, int, long, void*)
    {
        std::string* name = static_cast<std::string*>(marker);
        if (name == nullptr)
            return;
        freed().insert(*name);
        delete name;
    }

    static int markerIndex;
};

int SessionCacheTest::markerIndex = -1;

TEST_F(SessionCacheTest, LeastRecentlyUsedSessionsLeaveFirstAndAreReleased)
{
    // With room for two, adding id-3 after id-1 and id-2 evicts id-1, the oldest, which is freed
    // at once since nothing else holds it.
    OpensslServerSessionCache cache(2);
    addNew(cache, "id-1", "first");
    SSL_SESSION* second = addNew(cache, "id-2", "second");
    addNew(cache, "id-3", "third");
    EXPECT_EQ(2u, cache.getSessionCount());
    EXPECT_EQ(std::set<std::string>{"first"}, freed());
    EXPECT_EQ(nullptr, find(cache, "id-1"));

    // Finding the second makes the third the oldest.
    EXPECT_EQ(second, find(cache, "id-2"));
    SSL_SESSION* fourth = addNew(cache, "id-4", "fourth");
    EXPECT_EQ((std::set<std::string>{"first", "third"}), freed());
    EXPECT_EQ(second, find(cache, "id-2"));
    EXPECT_EQ(fourth, find(cache, "id-4"));
    EXPECT_EQ(nullptr, find(cache, "id-3"));

    // Trimming to one keeps only the most recently used, id-4, found just above; id-2 is released.
    cache.trim(1);
    EXPECT_EQ((std::set<std::string>{"first", "third", "second"}), freed());
    EXPECT_EQ(fourth, find(cache, "id-4"));
}

TEST_F(SessionCacheTest, ASessionWithACachedIdReplacesTheOlderOne)
{
    OpensslServerSessionCache cache(4);
    addNew(cache, "same", "older");
    addNew(cache, "other", "other");
    // The same id evicts the older session even though there is room for four.
    SSL_SESSION* newer = addNew(cache, "same", "newer");
    EXPECT_EQ(2u, cache.getSessionCount());
    EXPECT_EQ(std::set<std::string>{"older"}, freed());
    EXPECT_EQ(newer, find(cache, "same"));

    // The very same session again changes nothing but its place.
    cache.addSession(newer);
    EXPECT_EQ(2u, cache.getSessionCount());
    EXPECT_EQ(newer, find(cache, "same"));
    EXPECT_EQ(std::set<std::string>{"older"}, freed());
}

TEST_F(SessionCacheTest, AFoundSessionOutlivesItsRemovalFromTheCache)
{
    // Room for a single session, so the next add evicts the found one.
    OpensslServerSessionCache cache(1);
    addNew(cache, "kept", "kept");
    SSL_SESSION* found = cache.findSession(Bytes(reinterpret_cast<const uint8_t*>("kept"), 4));
    ASSERT_NE(nullptr, found);
    addNew(cache, "pushes it out", "later");
    EXPECT_TRUE(freed().empty()) << "the finder's reference keeps the session";
    // The finder's reference was the last one, so dropping it frees the session.
    SSL_SESSION_free(found);
    EXPECT_EQ(std::set<std::string>{"kept"}, freed());
}

TEST_F(SessionCacheTest, MaximumZeroKeepsNothingAndDestructionReleasesEverything)
{
    {
        // With a maximum of zero, addSession keeps nothing, so dropping the test's reference frees
        // the session at once.
        OpensslServerSessionCache disabled(0);
        addNew(disabled, "id", "uncached");
        EXPECT_EQ(0u, disabled.getSessionCount());
        EXPECT_EQ(nullptr, find(disabled, "id"));
        EXPECT_EQ(std::set<std::string>{"uncached"}, freed());
    }
    {
        OpensslServerSessionCache cache(8);
        addNew(cache, "a", "a");
        addNew(cache, "b", "b");
        EXPECT_EQ(std::set<std::string>{"uncached"}, freed());
    }
    // Destroying the cache releases the sessions it still held.
    EXPECT_EQ((std::set<std::string>{"uncached", "a", "b"}), freed());
}

TEST_F(SessionCacheTest, ANullSessionIsRefused)
{
    OpensslServerSessionCache cache(1);
    // Adding null raises ARGUMENT_REQUIRED.
    test_support::expectRaise(orrin::ErrorCode::ARGUMENT_REQUIRED, nullptr, [&] { cache.addSession(nullptr); });
}

TEST_F(SessionCacheTest, ThreadsAddingAndFindingAlwaysGetTheSessionAsked)
{
    // Four threads of 300 rounds each, over five ids with room for three, so adds, replacements,
    // evictions and finds overlap; e.g. thread 1 in round 0 adds id-1 and looks for id-2.
    OpensslServerSessionCache cache(3);
    std::atomic<int> mismatches(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&cache, &mismatches, t] {
            for (int i = 0; i < 300; ++i) {
                const std::string id = "id-" + std::to_string((i + t) % 5);
                SSL_SESSION* session = SSL_SESSION_new();
                SSL_SESSION_set1_id(session, reinterpret_cast<const unsigned char*>(id.data()),
                                    static_cast<unsigned int>(id.size()));
                cache.addSession(session);
                SSL_SESSION_free(session);
                const std::string wanted = "id-" + std::to_string((i + 2 * t) % 5);
                SSL_SESSION* found = cache.findSession(
                    Bytes(reinterpret_cast<const uint8_t*>(wanted.data()), static_cast<uint32_t>(wanted.size())));
                // A miss is allowed, as the wanted id may have been evicted; only a wrong session
                // counts.
                if (found == nullptr)
                    continue;
                unsigned int length = 0;
                const unsigned char* foundId = SSL_SESSION_get_id(found, &length);
                if (std::string(reinterpret_cast<const char*>(foundId), length) != wanted)
                    ++mismatches;
                SSL_SESSION_free(found);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    // No interleaving may leave more than the maximum cached.
    EXPECT_LE(cache.getSessionCount(), 3u);
}

} // namespace
