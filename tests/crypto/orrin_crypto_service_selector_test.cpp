// The selector's order of asking: the key's own factory, then the providers
// from first to last; the get forms' not-found errors; errors that stop the
// walk.

#include "cipher_key_test_support.h"
#include "expect_raise.h"
#include "orrin_alg_id.h"
#include "orrin_crypto_service_selector.h"
#include "orrin_error_codes.h"
#include "orrin_md5_hasher.h"
#include "orrin_sha1_hasher.h"
#include "orrin_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace orrin;
using crypto_test::PlainTestKey;
using test_support::expectRaise;

namespace {

// A provider that counts the requests it gets and answers only keyed-hasher
// and hasher requests, with a fresh hasher of its kind, when told to; it can
// also be told to raise.
class CountingProvider : public CryptoServiceProvider {
public:
    // DECLINE returns empty pointers for every request. HASHER returns a hasher only for the two
    // hasher requests. RAISE raises on every request, after that request has been counted.
    enum Answer { DECLINE, HASHER, RAISE };

    // md5 picks an Md5Hasher with a 16-byte digest, where the default is a Sha1Hasher with a
    // 20-byte one; the tests tell which provider answered by the digest size.
    explicit CountingProvider(Answer how, bool md5 = false) : answer(how), makesMd5(md5) {}

    // The non-hasher services always answer empty, so they can only show whether the selector
    // asked at all.
    FilterPtr createEncryptor(const CipherKey&, const AlgId&) override { return count(FilterPtr()); }
    FilterPtr createDecryptor(const CipherKey&, const AlgId&) override { return count(FilterPtr()); }
    AccumulatorPtr createSigner(const CipherKey&, const AlgId&) override { return count(AccumulatorPtr()); }
    AccumulatorPtr createHashedSigner(const CipherKey&, const AlgId&) override { return count(AccumulatorPtr()); }
    VerifierPtr createVerifier(const CipherKey&, const AlgId&) override { return count(VerifierPtr()); }
    HasherPtr createKeyedHasher(const CipherKey&, const AlgId&) override { return count(made()); }
    HasherPtr createHasher(const AlgId&) override { return count(made()); }

    // Counts every request, including those that raise, because count increments before it checks
    // for RAISE.
    int calls = 0;

private:
    HasherPtr made() const
    {
        if (answer != HASHER)
            return HasherPtr();
        // A new hasher is created for each request, so repeated gets never share state.
        return makesMd5 ? HasherPtr(smart_ptr<Md5Hasher>::create()) : HasherPtr(smart_ptr<Sha1Hasher>::create());
    }

    // Every override passes its result through here. The increment and the optional raise
    // therefore apply the same way to all seven services.
    template <class Ptr>
    Ptr count(Ptr result)
    {
        ++calls;
        if (answer == RAISE)
            ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Provider refused the key.");
        return result;
    }

    Answer answer;
    bool makesMd5;
};

smart_ptr<CountingProvider> provider(CountingProvider::Answer how, bool md5 = false)
{
    return smart_ptr<CountingProvider>::create(how, md5);
}

// Pairs each service's create form, which should give an empty pointer when nothing answers, with
// its get form, which should raise NOT_FOUND with notFound as the message.
struct Service {
    const char* name;
    std::function<bool(CryptoServiceSelector&, const CipherKey&, const AlgId&)> createIsEmpty;
    std::function<void(CryptoServiceSelector&, const CipherKey&, const AlgId&)> get;
    const char* notFound;
};

// The notFound texts are compared exactly as the selector words them, grammar included. The
// hashing entries ignore the key because createHasher and getHasher take none.
const Service SERVICES[] = {
    {"encryption", [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createEncryptor(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getEncryptor(k, a); },
     "Encryption service is not found."},
    {"decryption", [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createDecryptor(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getDecryptor(k, a); },
     "Decryption service is not found."},
    {"signing", [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createSigner(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getSigner(k, a); },
     "Signing service is not found."},
    {"hashed signing",
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createHashedSigner(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getHashedSigner(k, a); },
     "No hashing signing service is not found."},
    {"verification", [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createVerifier(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getVerifier(k, a); },
     "Verification service is not found."},
    {"keyed hashing",
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { return s.createKeyedHasher(k, a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey& k, const AlgId& a) { s.getKeyedHasher(k, a); },
     "KeyedHash service is not found."},
    {"hashing", [](CryptoServiceSelector& s, const CipherKey&, const AlgId& a) { return s.createHasher(a).isNull(); },
     [](CryptoServiceSelector& s, const CipherKey&, const AlgId& a) { s.getHasher(a); }, "Hash service is not found."},
};

} // namespace

TEST(CryptoServiceSelector, NothingAnswersEmptyForCreateAndNotFoundForGet)
{
    PlainTestKey key;
    const AlgId alg(AlgId::SHA1);
    CryptoServiceSelector empty;
    CryptoServiceSelector declining;
    smart_ptr<CountingProvider> decliner = provider(CountingProvider::DECLINE);
    declining.push_back(decliner);
    // The empty selector has no providers to ask. On the declining one, each of the 7 services is
    // asked once by its create form and once by its get form, so 2 * 7 = 14 calls.
    for (CryptoServiceSelector* selector : {&empty, &declining}) {
        for (const Service& service : SERVICES) {
            SCOPED_TRACE(service.name);
            EXPECT_TRUE(service.createIsEmpty(*selector, key, alg));
            expectRaise(ErrorCode::NOT_FOUND, service.notFound, [&] { service.get(*selector, key, alg); });
        }
    }
    // Every request reached the declining provider, the get forms once each.
    EXPECT_EQ(2 * 7, decliner->calls);
}

TEST(CryptoServiceSelector, FirstProviderThatAnswersWinsAndLaterOnesAreNotAsked)
{
    PlainTestKey key;
    const AlgId alg(AlgId::SHA1);
    smart_ptr<CountingProvider> declining = provider(CountingProvider::DECLINE);
    smart_ptr<CountingProvider> md5 = provider(CountingProvider::HASHER, true);
    smart_ptr<CountingProvider> sha1 = provider(CountingProvider::HASHER);
    CryptoServiceSelector selector;
    selector.push_back(declining);
    // The selector keeps both entries and asks each of them, so one request costs declining two
    // calls.
    selector.push_back(declining); // the same provider twice is asked twice
    selector.push_back(md5);
    selector.push_back(sha1);

    // getKeyedHasher asks declining twice and then md5, which answers with a 16-byte hasher.
    // getHasher repeats that walk, leaving declining at 4 calls, md5 at 2, and sha1 never reached.
    EXPECT_EQ(16u, selector.getKeyedHasher(key, alg)->size());
    EXPECT_EQ(16u, selector.getHasher(alg)->size());
    EXPECT_EQ(4, declining->calls);
    EXPECT_EQ(2, md5->calls);
    EXPECT_EQ(0, sha1->calls);
}

TEST(CryptoServiceSelector, KeysOwnFactoryComesBeforeEveryProvider)
{
    // The key carries its own MD5 hasher, which the selector consults before any provider for
    // keyed services.
    PlainTestKey key(smart_ptr<Md5Hasher>::create());
    smart_ptr<CountingProvider> sha1 = provider(CountingProvider::HASHER);
    CryptoServiceSelector selector;
    selector.push_back(sha1);

    // A 16-byte result where the only provider would give SHA-1's 20 bytes shows that the key's
    // hasher answered, and the provider count stays at 0.
    EXPECT_EQ(16u, selector.getKeyedHasher(key, AlgId(AlgId::HMAC_WITH_SHA1))->size());
    EXPECT_EQ(0, sha1->calls);
    // Hashing takes no key: the provider answers.
    EXPECT_EQ(20u, selector.getHasher(AlgId(AlgId::SHA1))->size());
    EXPECT_EQ(1, sha1->calls);
}

TEST(CryptoServiceSelector, RaisingProviderOrEmptyEntryStopsTheWalk)
{
    PlainTestKey key;
    const AlgId alg(AlgId::SHA1);
    smart_ptr<CountingProvider> raising = provider(CountingProvider::RAISE);
    smart_ptr<CountingProvider> answering = provider(CountingProvider::HASHER);

    CryptoServiceSelector raises;
    raises.push_back(raising);
    raises.push_back(answering);
    // The provider's exception passes through unchanged, and answering, next in line, is never
    // asked.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Provider refused the key.", [&] { raises.getKeyedHasher(key, alg); });
    // The create form also lets the exception through instead of turning it into an empty result.
    expectRaise(ErrorCode::INVALID_ARGUMENT, "Provider refused the key.", [&] { raises.createHasher(alg); });

    CryptoServiceSelector hole;
    // An empty provider pointer placed first is dereferenced before answering is reached.
    hole.push_back(smart_ptr<CryptoServiceProvider>());
    hole.push_back(answering);
    // The empty entry makes the walk raise ILLEGAL_STATE rather than skip ahead, so answering is
    // not asked here either.
    expectRaise(ErrorCode::ILLEGAL_STATE, "Null pointer exception.", [&] { hole.createKeyedHasher(key, alg); });
    // Covers both selectors: answering was behind the raising provider in one and behind the empty
    // entry in the other.
    EXPECT_EQ(0, answering->calls);
}
