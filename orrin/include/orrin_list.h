#ifndef ORRIN_LIST_H
#define ORRIN_LIST_H

#include "orrin_copy_on_writer.h"
#include "orrin_system.h"

#include <cstddef>
#include <list>

namespace orrin {

// Copy-on-write list: copies share one standard list until one of them is
// changed. Const members read the shared payload; non-const members
// (including the mutable begin and end) take a private copy first when the
// payload is shared, so iterate through a const reference to avoid copying.
template <class T>
class List {
public:
    using payload_type = std::list<T>;
    using value_type = T;
    using iterator = typename payload_type::iterator;
    using const_iterator = typename payload_type::const_iterator;

    List() = default;
    List(std::initializer_list<T> values) { cow.write().assign(values); }
    virtual ~List() = default;
    List(const List&) = default;
    List(List&&) noexcept = default;
    List& operator=(const List&) = default;
    List& operator=(List&&) noexcept = default;

    size_t size() const noexcept { return cow.read().size(); }
    bool empty() const noexcept { return cow.read().empty(); }

    const_iterator begin() const noexcept { return cow.read().begin(); }
    const_iterator end() const noexcept { return cow.read().end(); }
    const_iterator cbegin() const noexcept { return cow.read().begin(); }
    const_iterator cend() const noexcept { return cow.read().end(); }
    iterator begin() { return cow.write().begin(); }
    iterator end() { return cow.write().end(); }

    const T& front() const { return cow.read().front(); }
    const T& back() const { return cow.read().back(); }
    T& front() { return cow.write().front(); }
    T& back() { return cow.write().back(); }

    // The element at index, walking from the start; raises ErrorCode::INDEX_OUT_OF_RANGE
    // "Index exceeded." when index is not below the size.
    const T& at(size_t index) const
    {
        const payload_type& payload = cow.read();
        if (index >= payload.size())
            ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, "Index exceeded.");
        auto it = payload.begin();
        while (index-- > 0)
            ++it;
        return *it;
    }

    // Appends a copy at the end.
    void add(const T& value) { cow.write().push_back(value); }
    void push_back(const T& value) { cow.write().push_back(value); }
    void push_back(T&& value) { cow.write().push_back(std::move(value)); }
    void push_front(const T& value) { cow.write().push_front(value); }
    void push_front(T&& value) { cow.write().push_front(std::move(value)); }
    template <class... Args>
    T& emplace_back(Args&&... args) { return cow.write().emplace_back(std::forward<Args>(args)...); }
    void pop_front() { cow.write().pop_front(); }
    void pop_back() { cow.write().pop_back(); }
    iterator insert(iterator position, const T& value) { return cow.write().insert(position, value); }
    iterator erase(iterator position) { return cow.write().erase(position); }
    // Removes every element equal to value.
    void remove(const T& value) { cow.write().remove(value); }
    template <class Predicate>
    void remove_if(Predicate predicate) { cow.write().remove_if(predicate); }
    void splice(iterator position, List& other) { cow.write().splice(position, other.cow.write()); }
    void clear() { cow.write().clear(); }

    const payload_type& getPayload() const noexcept { return cow.read(); }
    payload_type& getMutablePayload() { return cow.write(); }
    // Holders sharing this list's payload (0 when it has none yet).
    int32_t getRefCount() const noexcept { return cow.getRefCount(); }

private:
    copy_on_writer<payload_type> cow;
};

} // namespace orrin

#endif
