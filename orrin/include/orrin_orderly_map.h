#ifndef ORRIN_ORDERLY_MAP_H
#define ORRIN_ORDERLY_MAP_H

#include "orrin_copy_on_writer.h"

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <utility>

namespace orrin {

// A map that remembers insertion order: the (key, value) pairs sit in a list
// in the order their keys were first added, and a standard map from key to
// list position serves lookups. Iteration follows insertion order.
template <class K, class V, class Compare = std::less<K>>
class orderly_map {
public:
    using value_type = std::pair<K, V>;
    using list_type = std::list<value_type>;
    using iterator = typename list_type::iterator;
    using const_iterator = typename list_type::const_iterator;

    orderly_map() = default;
    // A copy owns new list nodes, so its index is rebuilt to point at them.
    orderly_map(const orderly_map& other) : entries(other.entries) { reindex(); }
    orderly_map& operator=(const orderly_map& other)
    {
        if (this != &other) {
            entries = other.entries;
            reindex();
        }
        return *this;
    }
    orderly_map(orderly_map&&) noexcept = default;
    orderly_map& operator=(orderly_map&&) noexcept = default;

    size_t size() const noexcept { return entries.size(); }
    bool empty() const noexcept { return entries.empty(); }
    iterator begin() noexcept { return entries.begin(); }
    iterator end() noexcept { return entries.end(); }
    const_iterator begin() const noexcept { return entries.begin(); }
    const_iterator end() const noexcept { return entries.end(); }

    iterator find(const K& key)
    {
        auto it = index.find(key);
        return it == index.end() ? entries.end() : it->second;
    }
    const_iterator find(const K& key) const
    {
        auto it = index.find(key);
        return it == index.end() ? entries.end() : const_iterator(it->second);
    }
    size_t count(const K& key) const { return index.count(key); }

    // Sets key to value: an existing key keeps its place, a new key goes last.
    iterator put(const K& key, const V& value)
    {
        auto it = index.find(key);
        if (it != index.end()) {
            it->second->second = value;
            return it->second;
        }
        iterator added = entries.insert(entries.end(), value_type(key, value));
        try {
            index.emplace(key, added);
        } catch (...) {
            entries.erase(added);
            throw;
        }
        return added;
    }
    // The value for key, default-constructed and appended when absent.
    V& operator[](const K& key)
    {
        auto it = index.find(key);
        if (it != index.end())
            return it->second->second;
        return put(key, V())->second;
    }
    size_t erase(const K& key)
    {
        auto it = index.find(key);
        if (it == index.end())
            return 0;
        entries.erase(it->second);
        index.erase(it);
        return 1;
    }
    iterator erase(iterator position)
    {
        index.erase(position->first);
        return entries.erase(position);
    }
    void clear() noexcept
    {
        index.clear();
        entries.clear();
    }

private:
    void reindex()
    {
        index.clear();
        for (iterator it = entries.begin(); it != entries.end(); ++it)
            index.emplace(it->first, it);
    }

    list_type entries;
    std::map<K, iterator, Compare> index;
};

// Copy-on-write insertion-ordered map: copies share one orderly_map until one
// of them is changed. Const members read the shared payload; non-const
// members take a private copy first when it is shared.
template <class K, class V, class Compare = std::less<K>>
class OrderlyMap {
public:
    using payload_type = orderly_map<K, V, Compare>;
    using value_type = typename payload_type::value_type;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    OrderlyMap() = default;
    virtual ~OrderlyMap() = default;
    OrderlyMap(const OrderlyMap&) = default;
    OrderlyMap(OrderlyMap&&) noexcept = default;
    OrderlyMap& operator=(const OrderlyMap&) = default;
    OrderlyMap& operator=(OrderlyMap&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }
    iterator begin() { return cow.write().begin(); }
    iterator end() { return cow.write().end(); }

    const_iterator find(const K& key) const { return cow.read().find(key); }
    size_t count(const K& key) const { return cow.read().count(key); }
    bool contains(const K& key) const { return cow.read().count(key) != 0; }
    // The value for key, or null when absent.
    const V* get(const K& key) const
    {
        const payload_type& payload = cow.read();
        auto it = payload.find(key);
        return it == payload.end() ? nullptr : &it->second;
    }

    iterator put(const K& key, const V& value) { return cow.write().put(key, value); }
    V& operator[](const K& key) { return cow.write()[key]; }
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
