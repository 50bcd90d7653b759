/*
 * Copy-on-write wrapper over std::multimap: read members go through the copy_on_writer's read(),
 * members that change the map or return mutable iterators go through write(), so defaulted copies
 * share one payload until one takes the write path.
 */
#ifndef ORRIN_MULTI_MAP_H
#define ORRIN_MULTI_MAP_H

#include "orrin_copy_on_writer.h"

#include <cstddef>
#include <functional>
#include <map>

namespace orrin {

// Copy-on-write multimap (several values per key): copies share one standard
// multimap until one of them is changed.
template <class K, class V, class Compare = std::less<K>>
class MultiMap {
public:
    using payload_type = std::multimap<K, V, Compare>;
    using key_type = K;
    using mapped_type = V;
    using value_type = typename payload_type::value_type;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    MultiMap() = default;
    virtual ~MultiMap() = default;
    // Copies only the copy_on_writer member, so both objects share the payload.
    MultiMap(const MultiMap&) = default;
    MultiMap(MultiMap&&) noexcept = default;
    MultiMap& operator=(const MultiMap&) = default;
    MultiMap& operator=(MultiMap&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }
    // Non-const begin and end take the write path even when the caller only reads; iterate through
    // a const reference to stay on read().
    iterator begin() { return cow.write().begin(); }
    iterator end() { return cow.write().end(); }

    const_iterator find(const K& key) const { return cow.read().find(key); }
    size_t count(const K& key) const { return cow.read().count(key); }
    std::pair<const_iterator, const_iterator> equal_range(const K& key) const { return cow.read().equal_range(key); }

    iterator insert(const value_type& value) { return cow.write().insert(value); }
    // A duplicate key adds another entry after the equal ones rather than replacing one: two
    // inserts of key 1 make count(1) 2.
    iterator insert(const K& key, const V& value) { return cow.write().insert(value_type(key, value)); }
    // Removes every entry with the key and returns how many, 2 in that case.
    size_t erase(const K& key) { return cow.write().erase(key); }
    // position must come from this object's mutable payload, as returned by insert or non-const
    // begin.
    iterator erase(iterator position) { return cow.write().erase(position); }
    void clear() { cow.write().clear(); }

    const payload_type& getPayload() const noexcept { return cow.read(); }
    payload_type& getMutablePayload() { return cow.write(); }
    int32_t getRefCount() const noexcept { return cow.getRefCount(); }

private:
    copy_on_writer<payload_type> cow;
};

} // namespace orrin

#endif
