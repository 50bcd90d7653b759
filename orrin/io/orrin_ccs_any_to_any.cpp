/*
 * Identity replacement that copies count codes from in to out and returns count. It uses memmove,
 * so overlapping or in-place buffers work.
 */
#include "orrin_ccs_any_to_any.h"

#include "orrin_system.h"

#include <cstring>

namespace orrin {

uint32_t CcsAnyToAny::replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const
{
    if (count == 0)
        return 0;
    if (out == nullptr || in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (out != in)
        std::memmove(out, in, static_cast<size_t>(count) * sizeof(uint32_t));
    return count;
}

} // namespace orrin
