/*
 * Reserves size() bytes in a fresh Bytes, has the buffer overload write the digest there, then
 * fixes the length to what that call returns.
 */
#include "orrin_hasher.h"

namespace orrin {

Bytes Hasher::finish()
{
    Bytes result;
    uint32_t digestSize = size();
    bytes area = result.getWritable(digestSize);
    result.fix(finish(area.data, digestSize));
    return result;
}

} // namespace orrin
