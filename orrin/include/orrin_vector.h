/*
 * Every member reaches the payload through the copy-on-writer: const members through read(), the
 * others through write(). So any non-const call unshares a shared payload first, even one that
 * only reads, such as begin(), end() or operator[]. Iterators and references from non-const
 * members point into this Vector's own copy.
 */
#ifndef ORRIN_VECTOR_H
#define ORRIN_VECTOR_H

#include "orrin_copy_on_writer.h"
#include "orrin_system.h"

#include <cstddef>
#include <vector>

namespace orrin {

// Copy-on-write vector: copies share one standard vector until one of them
// is changed. Const members read the shared payload; non-const members take
// a private copy first when it is shared.
template <class T>
class Vector {
public:
    using payload_type = std::vector<T>;
    using value_type = T;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    Vector() = default;
    // Fills the fresh payload through write(), so a Vector built from a list starts with a payload
    // of its own.
    Vector(std::initializer_list<T> values) { cow.write().assign(values); }
    virtual ~Vector() = default;
    Vector(const Vector&) = default;
    Vector(Vector&&) noexcept = default;
    Vector& operator=(const Vector&) = default;
    Vector& operator=(Vector&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }
    // On a non-const Vector this takes a private copy of a shared payload. To iterate without
    // copying, use a const reference.
    iterator begin() { return cow.write().begin(); }
    iterator end() { return cow.write().end(); }

    const T& operator[](size_t index) const { return cow.read()[index]; }
    T& operator[](size_t index) { return cow.write()[index]; }
    // Checked access; raises ErrorCode::INDEX_OUT_OF_RANGE "Index exceeded." out of range.
    const T& at(size_t index) const
    {
        // The check is against the current size, so an index equal to it raises. With 3 elements,
        // index 3 raises and index 2 returns the last element. operator[] has no such check.
        if (index >= cow.read().size())
            ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, "Index exceeded.");
        return cow.read()[index];
    }
    const T& front() const { return cow.read().front(); }
    const T& back() const { return cow.read().back(); }

    void add(const T& value) { cow.write().push_back(value); }
    void push_back(const T& value) { cow.write().push_back(value); }
    void push_back(T&& value) { cow.write().push_back(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) { return cow.write().emplace_back(std::forward<Args>(args)...); }
    void pop_back() { cow.write().pop_back(); }
    iterator insert(iterator position, const T& value) { return cow.write().insert(position, value); }
    iterator erase(iterator position) { return cow.write().erase(position); }
    void resize(size_t count) { cow.write().resize(count); }
    void reserve(size_t count) { cow.write().reserve(count); }
    void clear() { cow.write().clear(); }

    const payload_type& getPayload() const noexcept { return cow.read(); }
    // Unshares first, so changes made through the returned reference never reach other copies.
    payload_type& getMutablePayload() { return cow.write(); }
    int32_t getRefCount() const noexcept { return cow.getRefCount(); }

private:
    copy_on_writer<payload_type> cow;
};

} // namespace orrin

#endif
