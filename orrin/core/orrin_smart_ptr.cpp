#include "orrin_smart_ptr.h"

#include "orrin_system.h"

namespace orrin {

void SmartPtrBlock::raiseNoMemory()
{
    ORRIN_RAISE(0xCE045, nullptr);
}

void SmartPtrBlock::raiseNullPointer()
{
    ORRIN_RAISE(0xAA025, "Null pointer exception.");
}

void SmartPtrBlock::raiseConsolidatedDetach()
{
    ORRIN_RAISE(0xAA025, "smart pointer cannot detach a consolidated object.");
}

void SmartPtrBlock::raiseReferred()
{
    ORRIN_RAISE(0xAA025, "This instance is referred from others.");
}

} // namespace orrin
