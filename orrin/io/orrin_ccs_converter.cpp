#include "orrin_ccs_converter.h"

#include "orrin_system.h"

namespace orrin {

uint32_t CcsConverter::replaceEx(uint32_t*, const uint32_t*, uint32_t) const
{
    ORRIN_RAISE(0x2C038, "replace() is not available.");
}

CcsConverter::~CcsConverter() = default;

} // namespace orrin
