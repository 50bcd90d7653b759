#ifndef ORRIN_MAP_H
#define ORRIN_MAP_H

#include "orrin_copy_on_writer.h"

#include <cstddef>
#include <functional>
#include <map>

namespace orrin {

// Copy-on-write ordered map: copies share one standard map until one of
// them is changed. Const members read the shared payload; non-const members
// take a private copy first when it is shared.
template <class K, class V, class Compare = std::less<K>>
class Map {
public:
    using payload_type = std::map<K, V, Compare>;
    using key_type = K;
    using mapped_type = V;
    using value_type = typename payload_type::value_type;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    Map() = default;
    virtual ~Map() = default;
    Map(const Map&) = default;
    Map(Map&&) noexcept = default;
    Map& operator=(const Map&) = default;
    Map& operator=(Map&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }
    iterator begin() { return cow.write().begin(); }
    iterator end() { return cow.write().end(); }

    const_iterator find(const K& key) const { return cow.read().find(key); }
    iterator find(const K& key) { return cow.write().find(key); }
    size_t count(const K& key) const { return cow.read().count(key); }
    bool contains(const K& key) const { return cow.read().count(key) != 0; }
    // The value for key, or null when absent (read access, nothing is added).
    const V* get(const K& key) const
    {
        const payload_type& payload = cow.read();
        auto it = payload.find(key);
        return it == payload.end() ? nullptr : &it->second;
    }
    const_iterator lower_bound(const K& key) const { return cow.read().lower_bound(key); }
    const_iterator upper_bound(const K& key) const { return cow.read().upper_bound(key); }

    V& operator[](const K& key) { return cow.write()[key]; }
    std::pair<iterator, bool> insert(const value_type& value) { return cow.write().insert(value); }
    // Sets key to value, replacing an existing value.
    void put(const K& key, const V& value) { cow.write()[key] = value; }
    size_t erase(const K& key) { return cow.write().erase(key); }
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
