#ifndef ORRIN_COPY_ON_WRITER_H
#define ORRIN_COPY_ON_WRITER_H

#include "orrin_platform.h"
#include "orrin_system.h"

#include <cstdint>
#include <new>
#include <utility>

namespace orrin {

// Holder of a payload shared between copies and copied on the first write
// while shared. Holders in different threads may read one shared payload and
// each write to its own; two threads writing through the same holder need a
// lock of their own.
//
// A holder that has never been written to owns no record: reads of it see
// one process-wide empty payload that is never changed, so a const read
// never has to create (and race to publish) a record.
template <class T>
class copy_on_writer {
public:
    copy_on_writer() noexcept : record(nullptr) {}
    copy_on_writer(const copy_on_writer& other) noexcept : record(other.record) { acquire(); }
    copy_on_writer(copy_on_writer&& other) noexcept : record(other.record) { other.record = nullptr; }
    virtual ~copy_on_writer() { drop(); }

    copy_on_writer& operator=(const copy_on_writer& other) noexcept
    {
        if (record != other.record) {
            copy_on_writer copy(other);
            std::swap(record, copy.record);
        }
        return *this;
    }
    copy_on_writer& operator=(copy_on_writer&& other) noexcept
    {
        if (this != &other) {
            copy_on_writer taken(std::move(other));
            std::swap(record, taken.record);
        }
        return *this;
    }

    // Read access: the shared payload, never copied.
    const T& read() const noexcept { return record == nullptr ? emptyPayload() : record->object; }

    // Write access: a private payload, copied element by element first when
    // another holder shares it (exhausted memory raises ErrorCode::OUT_OF_MEMORY).
    T& write()
    {
        if (record == nullptr) {
            record = makeRecord(nullptr);
        } else if (Platform::atomicLoad(&record->refcount) > 1) {
            Record* copy = makeRecord(&record->object);
            drop();
            record = copy;
        }
        return record->object;
    }

    // Number of holders sharing the record (0 for a holder without one).
    int32_t getRefCount() const noexcept { return record == nullptr ? 0 : Platform::atomicLoad(&record->refcount); }

    // Drops this holder's share; it reads as empty afterwards.
    void reset() noexcept { drop(); }

private:
    // The count and the payload in one allocation: a value model of many
    // small containers (a parsed JSON document) pays one allocation each.
    struct Record {
        Record() : refcount(1), object() {}
        explicit Record(const T& source) : refcount(1), object(source) {}
        int32_t refcount;
        T object;
    };

    static const T& emptyPayload() noexcept
    {
        // Built once and never destroyed, so holders living in other static
        // objects can still be read during exit.
        alignas(T) static unsigned char storage[sizeof(T)];
        static const T* empty = new (storage) T();
        return *empty;
    }

    // A new record holding an empty payload or a copy of source; exhausted
    // memory raises ErrorCode::OUT_OF_MEMORY like every other allocation of the library.
    static Record* makeRecord(const T* source)
    {
        try {
            return source == nullptr ? new Record() : new Record(*source);
        } catch (const std::bad_alloc&) {
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
        }
    }

    void acquire() noexcept
    {
        if (record != nullptr)
            Platform::atomicIncrement(&record->refcount);
    }

    void drop() noexcept
    {
        Record* held = record;
        record = nullptr;
        if (held != nullptr && Platform::atomicDecrement(&held->refcount) == 0)
            delete held;
    }

    Record* record;
};

} // namespace orrin

#endif
