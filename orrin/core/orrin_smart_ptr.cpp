/*
 * Out-of-line raise helpers for SmartPtrBlock; each takes no arguments and raises through
 * ORRIN_RAISE with a fixed error code and message.
 */
#include "orrin_smart_ptr.h"

#include "orrin_system.h"

namespace orrin {

void SmartPtrBlock::raiseNoMemory()
{
    ORRIN_RAISE(ErrorCode::OUT_OF_MEMORY, NO_MESSAGE);
}

void SmartPtrBlock::raiseNullPointer()
{
    ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
}

void SmartPtrBlock::raiseConsolidatedDetach()
{
    ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "smart pointer cannot detach a consolidated object.");
}

void SmartPtrBlock::raiseReferred()
{
    ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "This instance is referred from others.");
}

} // namespace orrin
