#ifndef ORRIN_SMART_PTR_H
#define ORRIN_SMART_PTR_H

#include "orrin_platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <utility>

namespace orrin {

// Control block shared by every smart_ptr that refers to one object. The
// object is destroyed through a destroyer chosen for its own type when the
// first smart_ptr was made, so converted pointers (to a base without a
// virtual destructor, or an array seen through a base) still destroy it
// correctly and no compiler array cookie is ever read.
struct SmartPtrBlock {
    enum FLAG : uint32_t {
        OWNED = 1,        // handed over with new; deleted if the block cannot be allocated
        ARRAY = 2,        // the first element of an array from new[]
        NEVER_DELETE = 4, // static objects: the object is never destroyed
        CONSOLIDATED = 8, // block and object share one allocation, the block in front
    };

    uint32_t flags;
    int32_t refcount;
    void (*free)(SmartPtrBlock* block);
    void (*destroy)(void* object);
    void* object;

    static void freeBlock(SmartPtrBlock* block) { std::free(block); }

    // The failures of smart_ptr, raised through the reporting path (kept out
    // of line so that this header needs nothing of the System).
    [[noreturn]] static void raiseNoMemory();
    [[noreturn]] static void raiseNullPointer();
    [[noreturn]] static void raiseConsolidatedDetach();
    [[noreturn]] static void raiseReferred();
};

// Reference-counted owning pointer with a separate control block; copies in
// different threads are safe (the count changes atomically). Dereferencing an
// empty pointer raises logic_exception ErrorCode::ILLEGAL_STATE "Null pointer exception.";
// testing for emptiness never raises.
template <class T>
class smart_ptr {
public:
    smart_ptr() noexcept : block(nullptr), object(nullptr) {}

    // Takes over object (flags from SmartPtrBlock::FLAG; 1 for a plain new,
    // 3 for new[]). A null object gives an empty pointer without a block.
    // When the block cannot be allocated an owned object is destroyed and
    // ErrorCode::OUT_OF_MEMORY raised. CONSOLIDATED is only for an object made by create of
    // this same T, whose block lies in front of it.
    explicit smart_ptr(T* target, int flags = SmartPtrBlock::OWNED) : block(nullptr), object(nullptr)
    {
        if (target == nullptr)
            return;
        if ((flags & SmartPtrBlock::CONSOLIDATED) != 0) {
            block = reinterpret_cast<SmartPtrBlock*>(reinterpret_cast<char*>(target) - objectOffset());
            block->flags = static_cast<uint32_t>(flags);
            object = target;
            return;
        }
        block = static_cast<SmartPtrBlock*>(std::malloc(sizeof(SmartPtrBlock)));
        if (block == nullptr) {
            if ((flags & SmartPtrBlock::OWNED) != 0 && (flags & SmartPtrBlock::NEVER_DELETE) == 0)
                destroyerFor(static_cast<uint32_t>(flags))(target);
            SmartPtrBlock::raiseNoMemory();
        }
        block->flags = static_cast<uint32_t>(flags);
        block->refcount = 1;
        block->free = &SmartPtrBlock::freeBlock;
        block->destroy = destroyerFor(static_cast<uint32_t>(flags));
        block->object = const_cast<std::remove_cv_t<T>*>(target);
        object = target;
    }

    // One allocation holding the control block followed by the object built
    // from args. Allocation failure raises ErrorCode::OUT_OF_MEMORY; an exception from T's
    // constructor frees the allocation and passes on.
    template <class... Types>
    static smart_ptr create(Types&&... args)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned types need their own allocation");
        void* memory = std::malloc(objectOffset() + sizeof(T));
        if (memory == nullptr)
            SmartPtrBlock::raiseNoMemory();
        SmartPtrBlock* created = static_cast<SmartPtrBlock*>(memory);
        T* target;
        try {
            target = new (static_cast<char*>(memory) + objectOffset()) T(std::forward<Types>(args)...);
        } catch (...) {
            std::free(memory);
            throw;
        }
        created->refcount = 1;
        created->free = &SmartPtrBlock::freeBlock;
        created->destroy = &destroyInPlace;
        created->object = const_cast<std::remove_cv_t<T>*>(target);
        return smart_ptr(target, SmartPtrBlock::OWNED | SmartPtrBlock::CONSOLIDATED);
    }

    smart_ptr(const smart_ptr& other) noexcept : block(other.block), object(other.object) { acquire(); }
    smart_ptr(smart_ptr&& other) noexcept : block(other.block), object(other.object)
    {
        other.block = nullptr;
        other.object = nullptr;
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    smart_ptr(const smart_ptr<U>& other) noexcept : block(other.block), object(other.object)
    {
        acquire();
    }
    template <class U, class = std::enable_if_t<std::is_convertible<U*, T*>::value>>
    smart_ptr(smart_ptr<U>&& other) noexcept : block(other.block), object(other.object)
    {
        other.block = nullptr;
        other.object = nullptr;
    }

    virtual ~smart_ptr() { drop(); }

    smart_ptr& operator=(const smart_ptr& other) noexcept
    {
        if (block != other.block) {
            smart_ptr copy(other);
            swap(copy);
        } else {
            object = other.object;
        }
        return *this;
    }
    smart_ptr& operator=(smart_ptr&& other) noexcept
    {
        if (this != &other) {
            smart_ptr taken(std::move(other));
            swap(taken);
        }
        return *this;
    }

    // The object; raises ErrorCode::ILLEGAL_STATE "Null pointer exception." when empty.
    T* get() const
    {
        if (object == nullptr)
            SmartPtrBlock::raiseNullPointer();
        return object;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    // The object or null, without raising.
    T* peek() const noexcept { return object; }
    bool isNull() const noexcept { return object == nullptr; }
    explicit operator bool() const noexcept { return object != nullptr; }

    // Number of smart_ptr values sharing the block (0 when empty).
    int32_t getRefCount() const noexcept { return block == nullptr ? 0 : Platform::atomicLoad(&block->refcount); }

    // Drops this holder's reference and leaves the pointer empty.
    void release() noexcept { drop(); }

    // Takes the object out of shared ownership and returns it; the caller
    // owns it afterwards. Raises ErrorCode::ILLEGAL_STATE for an object made by create and
    // when other holders exist (the count is then left as it was). The last
    // reference is taken by compare-and-swap from 1 to 0, so a holder that is
    // released at the same moment can never also destroy the object.
    T* detach(uint32_t = 0)
    {
        if (block == nullptr)
            return nullptr;
        if ((block->flags & SmartPtrBlock::CONSOLIDATED) != 0)
            SmartPtrBlock::raiseConsolidatedDetach();
        if (Platform::atomicCompareExchange(&block->refcount, 1, 0) != 1)
            SmartPtrBlock::raiseReferred();
        T* taken = object;
        if (block->free != nullptr)
            block->free(block);
        block = nullptr;
        object = nullptr;
        return taken;
    }

    void swap(smart_ptr& other) noexcept
    {
        std::swap(block, other.block);
        std::swap(object, other.object);
    }

    // A pointer of another type sharing this block: static_cast and
    // dynamic_cast of the object (the dynamic form is empty on mismatch).
    template <class U>
    smart_ptr<U> staticCast() const noexcept
    {
        return smart_ptr<U>(block, static_cast<U*>(object));
    }
    template <class U>
    smart_ptr<U> dynamicCast() const noexcept
    {
        U* cast = dynamic_cast<U*>(object);
        return cast == nullptr ? smart_ptr<U>() : smart_ptr<U>(block, cast);
    }

    template <class U>
    bool operator==(const smart_ptr<U>& other) const noexcept { return object == other.peek(); }
    template <class U>
    bool operator!=(const smart_ptr<U>& other) const noexcept { return object != other.peek(); }
    bool operator==(std::nullptr_t) const noexcept { return object == nullptr; }
    bool operator!=(std::nullptr_t) const noexcept { return object != nullptr; }
    template <class U>
    bool operator<(const smart_ptr<U>& other) const noexcept { return object < other.peek(); }

private:
    template <class U>
    friend class smart_ptr;

    // Shares an existing block (used by the casts).
    smart_ptr(SmartPtrBlock* shared, T* target) noexcept : block(shared), object(target) { acquire(); }

    static constexpr size_t objectOffset()
    {
        return (sizeof(SmartPtrBlock) + alignof(T) - 1) / alignof(T) * alignof(T);
    }

    static void destroyInPlace(void* target) { static_cast<T*>(target)->~T(); }
    static void deleteOne(void* target) { delete static_cast<T*>(target); }
    static void deleteArray(void* target) { delete[] static_cast<T*>(target); }
    static void (*destroyerFor(uint32_t flags))(void*)
    {
        return (flags & SmartPtrBlock::ARRAY) != 0 ? &deleteArray : &deleteOne;
    }

    void acquire() noexcept
    {
        if (block != nullptr)
            Platform::atomicIncrement(&block->refcount);
    }

    void drop() noexcept
    {
        SmartPtrBlock* held = block;
        block = nullptr;
        object = nullptr;
        if (held == nullptr)
            return;
        if (Platform::atomicDecrement(&held->refcount) != 0)
            return;
        // A never-deleted object keeps living; its separate block has no
        // holder left and goes, but a block that shares the object's memory
        // must stay with it.
        if ((held->flags & SmartPtrBlock::NEVER_DELETE) != 0) {
            if ((held->flags & SmartPtrBlock::CONSOLIDATED) == 0 && held->free != nullptr)
                held->free(held);
            return;
        }
        if (held->object != nullptr)
            held->destroy(held->object);
        if (held->free != nullptr)
            held->free(held);
    }

    SmartPtrBlock* block;
    T* object;
};

template <class T>
bool operator==(std::nullptr_t, const smart_ptr<T>& p) noexcept { return p.isNull(); }
template <class T>
bool operator!=(std::nullptr_t, const smart_ptr<T>& p) noexcept { return !p.isNull(); }

} // namespace orrin

#endif
