#ifndef ORRIN_DNS_CACHE_H
#define ORRIN_DNS_CACHE_H

#include "orrin_copy_on_writer.h"
#include "orrin_dns_response_records.h"
#include "orrin_string.h"
#include "orrin_time.h"

#include <cstdint>
#include <list>
#include <map>

namespace orrin {

// The key of a cached answer: a name and a query type. Keys order by type,
// then by name without regard to ASCII case, so "Example" and "example"
// under one type are one key.
class DnsCacheKey {
public:
    DnsCacheKey(const String& name, uint16_t type) : name(name), type(type) {}
    DnsCacheKey(const DnsCacheKey&) = default;
    DnsCacheKey& operator=(const DnsCacheKey&) = default;
    virtual ~DnsCacheKey() = default;
    const String& getName() const noexcept { return name; }
    uint16_t getType() const noexcept { return type; }
    bool operator<(const DnsCacheKey& other) const noexcept;

private:
    String name;
    uint16_t type;
};

// One cached answer with the wall-clock second (Julian) at which it lapses.
// An entry without records is a negative entry.
class DnsCacheEntry {
public:
    // Negative entry lasting seconds from now.
    DnsCacheEntry(const DnsCacheKey& key, uint32_t seconds);
    // Entry lasting the smallest TTL of the records from now.
    DnsCacheEntry(const DnsCacheKey& key, const DnsResponseRecords& records);
    // As above, built at the given Julian second instead of now.
    DnsCacheEntry(const DnsCacheKey& key, uint32_t seconds, int64_t nowSecond);
    DnsCacheEntry(const DnsCacheKey& key, const DnsResponseRecords& records, int64_t nowSecond);
    DnsCacheEntry(const DnsCacheEntry&) = default;
    DnsCacheEntry& operator=(const DnsCacheEntry&) = default;
    virtual ~DnsCacheEntry() = default;
    const DnsCacheKey& getKey() const noexcept { return key; }
    const DnsResponseRecords& getRecords() const noexcept { return records; }
    // The expiry as a Julian second of the wall clock.
    int64_t getExpirySecond() const noexcept { return expiry; }
    Time getExpiry() const;

private:
    DnsCacheKey key;
    DnsResponseRecords records;
    int64_t expiry;
};

// What a lookup found: HIT (live records), NEGATIVE (live entry without
// records), MISS (no entry) or STALE (lapsed entry, records at TTL 0).
class DnsCacheAnswer {
public:
    enum STATUS { HIT = 0, NEGATIVE = 1, MISS = 2, STALE = 3 };
    DnsCacheAnswer(int32_t status, const DnsResponseRecords& records) : status(status), records(records) {}
    DnsCacheAnswer(const DnsCacheAnswer&) = default;
    DnsCacheAnswer& operator=(const DnsCacheAnswer&) = default;
    virtual ~DnsCacheAnswer() = default;
    int32_t getStatus() const noexcept { return status; }
    const DnsResponseRecords& getRecords() const noexcept { return records; }

private:
    int32_t status;
    DnsResponseRecords records;
};

// Answers of earlier lookups by (name, type) with wall-clock lifetimes in
// whole seconds. Lapsed entries stay as a fallback (STALE) until room is
// needed or their key is stored again. A full cache makes room by purging
// the earliest-lapsing lapsed entry, else by evicting the entry stored
// earliest; a store never grows the cache beyond its capacity. Returned
// records carry the lifetime left as their TTL. Copies share the entries
// until one writes. No lock: its users serialise every call.
class DnsCache {
public:
    static constexpr uint32_t UNLIMITED = 0xFFFFFFFFu;

    DnsCache() = default;
    DnsCache(const DnsCache&) = default;
    DnsCache& operator=(const DnsCache&) = default;
    virtual ~DnsCache() = default;

    // Removes the entries stored earliest beyond the capacity; 0 empties.
    void setCapacity(uint32_t capacity);
    void put(const DnsCacheEntry& entry);
    DnsCacheAnswer lookup(uint16_t type, const String& name) const;
    // The same with the current Julian second given by the caller.
    void put(const DnsCacheEntry& entry, int64_t nowSecond);
    DnsCacheAnswer lookup(uint16_t type, const String& name, int64_t nowSecond) const;
    uint32_t size() const noexcept { return static_cast<uint32_t>(cow.read().entries.size()); }

    // The wall clock's current Julian second.
    static int64_t nowSecond();

    struct Cache {
        typedef std::list<DnsCacheEntry> EntryList;
        Cache() = default;
        // Copies the entries in order and rebuilds both indexes over them.
        Cache(const Cache& other);
        Cache& operator=(const Cache&) = delete;
        virtual ~Cache() = default;
        void insert(const DnsCacheEntry& entry);
        void remove(EntryList::iterator position);
        bool removeKey(const DnsCacheKey& key);
        uint32_t removeOldest(uint32_t count);
        uint32_t purgeExpired(int64_t nowSecond, uint32_t limit);

        uint32_t capacity = UNLIMITED;
        EntryList entries;
        std::multimap<int64_t, EntryList::iterator> expiryIndex;
        std::map<DnsCacheKey, EntryList::iterator> keyIndex;
    };

private:
    copy_on_writer<Cache> cow;
};

} // namespace orrin

#endif
