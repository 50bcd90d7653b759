#include "orrin_rsa_blinding.h"

#include "orrin_exception.h"
#include "orrin_primitive_mutex.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace orrin {

namespace {

// Draws of r that may fail to be invertible before the modulus is judged
// unfit: for a product of two large primes one failure is already
// unthinkable.
constexpr int DRAW_ATTEMPTS = 4;

struct Pair {
    BigInt vi;
    BigInt vf;

    Pair()
    {
        vi.setSecure(true);
        vf.setSecure(true);
    }
};

struct Entry {
    BigInt n;
    BigInt e;
    Pair pair;
    smart_ptr<ModularProducts> products;
    // Uses of the current r; 0 for a free slot.
    uint32_t uses = 0;
    // The table's clock at the last use, to pick the slot to reuse.
    uint64_t lastUse = 0;
};

struct Table {
    PrimitiveMutex lock;
    Entry entries[RsaBlinding::KEYS_KEPT];
    uint64_t clock = 0;
};

Table& table()
{
    // Never destroyed: a thread may still sign while the process's static
    // objects are torn down.
    static Table* const shared = new Table();
    return *shared;
}

// The pair of r^2 in place of the pair of r.
void squarePair(Pair& pair, const ModularProducts& products)
{
    products.pair(pair.vi.getCore(), pair.vi.getCore(), pair.vi.getCore(), pair.vf.getCore(), pair.vf.getCore(),
                  pair.vf.getCore());
}

// A fresh pair of a new r, computed outside the lock.
bool draw(const BigInt& n, const BigInt& e, Pair& out)
{
    const smart_ptr<Randomizer> random = System::getSecureRandomizer();
    if (!random) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    for (int attempt = 0; attempt < DRAW_ATTEMPTS; ++attempt) {
        BigIntCore r;
        r.setSecure(true);
        r.randRange(n.getCore(), *random);
        if (r.compare(2) < 0) {
            continue;
        }
        try {
            out.vf = BigInt(r.modInverse(n.getCore()));
        } catch (const logic_exception&) {
            // r shares a factor with n.
            continue;
        }
        out.vf.setSecure(true);
        out.vi = BigInt(r.modExp(e.getCore(), n.getCore()));
        out.vi.setSecure(true);
        return true;
    }
    return false;
}

bool isFor(const Entry& entry, const BigInt& n, const BigInt& e)
{
    return entry.uses != 0 && entry.n.compare(n) == 0 && entry.e.compare(e) == 0;
}

// The slot of (n, e), or the least recently used one to take it over.
Entry& slotFor(Table& t, const BigInt& n, const BigInt& e)
{
    Entry* oldest = &t.entries[0];
    for (Entry& entry : t.entries) {
        if (isFor(entry, n, e)) {
            return entry;
        }
        if (entry.lastUse < oldest->lastUse) {
            oldest = &entry;
        }
    }
    return *oldest;
}

} // namespace

bool RsaBlinding::take(const BigInt& n, const BigInt& e, BigInt& vi, BigInt& vf, smart_ptr<ModularProducts>* products)
{
    if (n.compare(3) < 0) {
        return false;
    }
    Table& t = table();
    {
        ScopedLock guard(t.lock);
        Entry& entry = slotFor(t, n, e);
        if (isFor(entry, n, e) && entry.uses < USES_PER_DRAW) {
            vi = entry.pair.vi;
            vf = entry.pair.vf;
            if (products != nullptr)
                *products = entry.products;
            // The next caller gets the pair of r^2: two products instead of
            // the inverse of a fresh r.
            squarePair(entry.pair, *entry.products);
            ++entry.uses;
            entry.lastUse = ++t.clock;
            return true;
        }
    }
    // The inverse is the costly part: it runs outside the lock.
    Pair fresh;
    if (!draw(n, e, fresh)) {
        return false;
    }
    const smart_ptr<ModularProducts> madeProducts = smart_ptr<ModularProducts>::create(n.getCore());
    Pair next = fresh;
    squarePair(next, *madeProducts);
    {
        ScopedLock guard(t.lock);
        // Another thread may have stored a pair for this key meanwhile: the
        // new one replaces it, which is as good.
        Entry& entry = slotFor(t, n, e);
        entry.n = n;
        entry.e = e;
        entry.pair.vi = next.vi;
        entry.pair.vf = next.vf;
        entry.products = madeProducts;
        entry.uses = 1;
        entry.lastUse = ++t.clock;
    }
    vi = fresh.vi;
    vf = fresh.vf;
    if (products != nullptr)
        *products = madeProducts;
    return true;
}

} // namespace orrin
