#ifndef ORRIN_ARRAY_BANKS_BUFFER_H
#define ORRIN_ARRAY_BANKS_BUFFER_H

#include "orrin_crt.h"
#include "orrin_noncopyable.h"
#include "orrin_system.h"

#include <cstdint>
#include <type_traits>

namespace orrin {

// Storage for plain records that never move once handed out: banks of N
// records, the first inside the object, further banks allocated one at a
// time as the current one fills up. clear() starts over from the first bank
// and keeps the allocated ones. Records are handed out uninitialised.
template <class T, uint32_t N>
class ArrayBanksBuffer : private noncopyable {
    static_assert(std::is_trivially_copyable<T>::value, "banks hold plain records");

public:
    ArrayBanksBuffer() : banks(inlineSlot), used(0), current(0), allocated(1), slots(1) { inlineSlot[0] = firstBank; }

    ~ArrayBanksBuffer()
    {
        for (uint32_t i = 1; i < allocated; ++i)
            crt::free(banks[i]);
        if (banks != inlineSlot)
            crt::free(banks);
    }

    // The next free record; a bank that cannot be allocated raises ErrorCode::OUT_OF_MEMORY.
    T* next()
    {
        if (used == N) {
            if (current + 1 == allocated)
                grow();
            ++current;
            used = 0;
        }
        return &banks[current][used++];
    }

    void clear()
    {
        used = 0;
        current = 0;
    }

    // Calls visit for every record handed out since the last clear, in order.
    template <class Visit>
    void forEach(Visit visit)
    {
        for (uint32_t bank = 0; bank <= current; ++bank) {
            const uint32_t count = bank < current ? N : used;
            for (uint32_t i = 0; i < count; ++i)
                visit(&banks[bank][i]);
        }
    }

private:
    // Adds one bank; the bank-pointer array grows to (banks + 2) slots.
    void grow()
    {
        if (allocated == slots) {
            T** wider = static_cast<T**>(crt::malloc(static_cast<uint32_t>(sizeof(T*) * (allocated + 2))));
            if (wider == nullptr)
                ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
            crt::memcpy(wider, banks, static_cast<uint32_t>(sizeof(T*) * allocated));
            if (banks != inlineSlot)
                crt::free(banks);
            banks = wider;
            slots = allocated + 2;
        }
        T* bank = static_cast<T*>(crt::malloc(static_cast<uint32_t>(sizeof(T) * N)));
        if (bank == nullptr)
            ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
        banks[allocated++] = bank;
    }

    T firstBank[N];
    T* inlineSlot[1];
    T** banks;
    uint32_t used;      // records used in the current bank
    uint32_t current;   // index of the current bank
    uint32_t allocated; // banks allocated, the inner one included
    uint32_t slots;     // capacity of the bank-pointer array
};

} // namespace orrin

#endif
