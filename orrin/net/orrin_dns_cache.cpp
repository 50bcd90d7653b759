/*
 * Caches DNS responses keyed by record type and case-insensitive name, each with an absolute
 * expiry second. The shared Cache keeps its entries in insertion order in a list, indexed by key
 * and by expiry through iterators into that list. It is reached through cow, with read access for
 * lookups and write access for changes. put replaces any entry for the same key and, when the
 * cache is full, makes room by dropping one expired entry or else the oldest inserted one. lookup
 * rewrites every returned TTL to the seconds left.
 */
#include "orrin_dns_cache.h"

#include "orrin_math_util.h"

namespace orrin {

bool DnsCacheKey::operator<(const DnsCacheKey& other) const noexcept
{
    // Orders by type first and then by name ignoring case, so "Host" and "host" share a key.
    if (type != other.type)
        return type < other.type;
    return name.casecmp(other.name) < 0;
}

DnsCacheEntry::DnsCacheEntry(const DnsCacheKey& entryKey, uint32_t seconds)
    : DnsCacheEntry(entryKey, seconds, DnsCache::nowSecond())
{
}

DnsCacheEntry::DnsCacheEntry(const DnsCacheKey& entryKey, const DnsResponseRecords& entryRecords)
    : DnsCacheEntry(entryKey, entryRecords, DnsCache::nowSecond())
{
}

DnsCacheEntry::DnsCacheEntry(const DnsCacheKey& entryKey, uint32_t seconds, int64_t nowSecond)
    : key(entryKey), expiry(nowSecond + static_cast<int64_t>(seconds))
{
}

// A response lives as long as its smallest TTL. For example, TTLs of 300 and 60 stored at second
// 1000 give an expiry of 1060.
DnsCacheEntry::DnsCacheEntry(const DnsCacheKey& entryKey, const DnsResponseRecords& entryRecords, int64_t nowSecond)
    : key(entryKey), records(entryRecords), expiry(nowSecond + static_cast<int64_t>(entryRecords.getMinTtl()))
{
}

Time DnsCacheEntry::getExpiry() const
{
    return Time(expiry, 0);
}

int64_t DnsCache::nowSecond()
{
    return Time::now().getJulianSecond();
}

// Re-inserting each entry rebuilds both indexes, since copied iterators would still point into the
// other cache's list.
DnsCache::Cache::Cache(const Cache& other) : capacity(other.capacity)
{
    for (const DnsCacheEntry& entry : other.entries)
        insert(entry);
}

void DnsCache::Cache::insert(const DnsCacheEntry& entry)
{
    EntryList::iterator position = entries.insert(entries.end(), entry);
    std::multimap<int64_t, EntryList::iterator>::iterator byExpiry = expiryIndex.end();
    try {
        byExpiry = expiryIndex.emplace(entry.getExpirySecond(), position);
        keyIndex.emplace(entry.getKey(), position);
    } catch (...) {
        // All or nothing: a half-indexed entry would break every later call.
        if (byExpiry != expiryIndex.end())
            expiryIndex.erase(byExpiry);
        entries.erase(position);
        throw;
    }
}

void DnsCache::Cache::remove(EntryList::iterator position)
{
    // keyIndex holds one entry per key, while expiryIndex may hold several at the same second, so
    // the matching iterator is searched for within that second's range.
    keyIndex.erase(position->getKey());
    auto range = expiryIndex.equal_range(position->getExpirySecond());
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == position) {
            expiryIndex.erase(it);
            break;
        }
    }
    entries.erase(position);
}

bool DnsCache::Cache::removeKey(const DnsCacheKey& key)
{
    auto found = keyIndex.find(key);
    if (found == keyIndex.end())
        return false;
    remove(found->second);
    return true;
}

uint32_t DnsCache::Cache::removeOldest(uint32_t count)
{
    uint32_t removed = 0;
    while (removed < count && !entries.empty()) {
        // The list's front is the earliest inserted entry, so eviction goes by insertion order,
        // not by expiry.
        remove(entries.begin());
        ++removed;
    }
    return removed;
}

uint32_t DnsCache::Cache::purgeExpired(int64_t nowSecond, uint32_t limit)
{
    uint32_t removed = 0;
    // The expiry index is sorted, so expired entries sit at its front. An entry that expires
    // exactly at nowSecond counts as expired.
    while (removed < limit && !expiryIndex.empty() && expiryIndex.begin()->first <= nowSecond) {
        remove(expiryIndex.begin()->second);
        ++removed;
    }
    return removed;
}

void DnsCache::setCapacity(uint32_t capacity)
{
    Cache& cache = cow.write();
    cache.capacity = capacity;
    // Shrinking the capacity evicts the oldest inserted entries down to the new limit.
    if (cache.entries.size() > capacity)
        cache.removeOldest(static_cast<uint32_t>(cache.entries.size() - capacity));
}

void DnsCache::put(const DnsCacheEntry& entry)
{
    put(entry, nowSecond());
}

void DnsCache::put(const DnsCacheEntry& entry, int64_t now)
{
    // Zero capacity stores nothing, and this is checked through read access before any write
    // access is taken.
    if (cow.read().capacity == 0)
        return;
    Cache& cache = cow.write();
    // Any old entry for the same key is removed first, so a refresh never counts against capacity.
    cache.removeKey(entry.getKey());
    if (cache.entries.size() < cache.capacity) {
        cache.insert(entry);
        return;
    }
    if (cache.purgeExpired(now, 1) != 0) {
        cache.insert(entry);
        return;
    }
    // Evicting a live answer for one that is already dead would be a loss.
    if (entry.getExpirySecond() < now)
        return;
    cache.removeOldest(1);
    cache.insert(entry);
}

DnsCacheAnswer DnsCache::lookup(uint16_t type, const String& name) const
{
    return lookup(type, name, nowSecond());
}

DnsCacheAnswer DnsCache::lookup(uint16_t type, const String& name, int64_t now) const
{
    const Cache& cache = cow.read();
    auto found = cache.keyIndex.find(DnsCacheKey(name, type));
    if (found == cache.keyIndex.end())
        return DnsCacheAnswer(DnsCacheAnswer::MISS, DnsResponseRecords());
    const DnsCacheEntry& entry = *found->second;
    // Gives the seconds left, clamped to 0..0xFFFFFFFF. For example, expiry 1000 gives 60 at now
    // 940 and 0 at now 1010.
    const uint32_t remaining = static_cast<uint32_t>(MathUtil::subInt64Clamped(entry.getExpirySecond(), now, 0, 0xFFFFFFFFll));
    DnsResponseRecords out;
    const DnsResponseRecords& held = entry.getRecords();
    for (DnsResourceRecord record : held.getAnswers()) {
        record.setTtl(remaining);
        out.addAnswer(record);
    }
    for (DnsResourceRecord record : held.getAuthorities()) {
        record.setTtl(remaining);
        out.addAuthority(record);
    }
    for (DnsResourceRecord record : held.getAdditionals()) {
        record.setTtl(remaining);
        out.addAdditional(record);
    }
    // An entry without records is a cached negative answer while it is alive. Any expired entry is
    // STALE, and an empty one returns no records.
    if (held.isEmpty())
        return DnsCacheAnswer(remaining > 0 ? DnsCacheAnswer::NEGATIVE : DnsCacheAnswer::STALE, DnsResponseRecords());
    return DnsCacheAnswer(remaining > 0 ? DnsCacheAnswer::HIT : DnsCacheAnswer::STALE, out);
}

} // namespace orrin
