/*
 * Keeps a surrender state in one integer changed only by atomic operations: surrender stores 1,
 * reset stores 0, and reopen and finish compare-exchange between 0 and 2.
 */
#include "orrin_manual_surrender.h"

#include "orrin_platform.h"

namespace orrin {

int32_t ManualSurrender::reopen()
{
    return Platform::atomicCompareExchange(&state, 2, 0);
}

int32_t ManualSurrender::finish()
{
    return Platform::atomicCompareExchange(&state, 0, 2);
}

bool ManualSurrender::isSurrendered()
{
    // Any nonzero state, 1 or 2, counts as surrendered.
    return Platform::atomicLoad(&state) != 0;
}

int32_t ManualSurrender::reset()
{
    return Platform::atomicExchange(&state, 0);
}

int32_t ManualSurrender::surrender()
{
    return Platform::atomicExchange(&state, 1);
}

} // namespace orrin
