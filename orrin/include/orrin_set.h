/*
 * Keeps an ordered std::set behind copy_on_writer so that copies of a Set share one payload. Every
 * const member reaches the set through cow.read(), while the initializer-list constructor, insert,
 * erase, clear and getMutablePayload go through cow.write().
 */
#ifndef ORRIN_SET_H
#define ORRIN_SET_H

#include "orrin_copy_on_writer.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <set>

namespace orrin {

// Copy-on-write ordered set: copies share one standard set until one of
// them is changed.
template <class T, class Compare = std::less<T>, class Alloc = std::allocator<T>>
class Set {
public:
    using payload_type = std::set<T, Compare, Alloc>;
    using value_type = T;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    Set() = default;
    Set(std::initializer_list<T> values) { cow.write().insert(values); }
    virtual ~Set() = default;
    Set(const Set&) = default;
    Set(Set&&) noexcept = default;
    Set& operator=(const Set&) = default;
    Set& operator=(Set&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }

    const_iterator find(const T& value) const { return cow.read().find(value); }
    size_t count(const T& value) const { return cow.read().count(value); }
    // Keys in a std::set are unique, so count is only ever 0 or 1 here.
    bool contains(const T& value) const { return cow.read().count(value) != 0; }

    // Inserting a duplicate returns false, with the iterator pointing at the element already
    // present.
    std::pair<iterator, bool> insert(const T& value) { return cow.write().insert(value); }
    // Returns 1 when the value was removed and 0 when it was absent.
    size_t erase(const T& value) { return cow.write().erase(value); }
    void clear() { cow.write().clear(); }

    const payload_type& getPayload() const noexcept { return cow.read(); }
    // Goes through cow.write(), the same path that insert and erase use.
    payload_type& getMutablePayload() { return cow.write(); }
    int32_t getRefCount() const noexcept { return cow.getRefCount(); }

private:
    copy_on_writer<payload_type> cow;
};

} // namespace orrin

#endif
