/*
 * Builds the repeated and array writes on single-code write and writeCode calls, one call per
 * code.
 */
#include "orrin_char_writer.h"

#include "orrin_system.h"

namespace orrin {

uint32_t CharWriter::write(xchar_t code, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        write(code);
    return count;
}

uint32_t CharWriter::write(const xchar_t* codes, uint32_t count)
{
    // A null array is refused only with a nonzero count; the return is always count, because no
    // single write's result is checked.
    if (codes == nullptr && count > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (uint32_t i = 0; i < count; ++i)
        write(codes[i]);
    return count;
}

uint32_t CharWriter::writeCode(uint32_t codePoint, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        writeCode(codePoint);
    return count;
}

uint32_t CharWriter::writeCodes(const uint32_t* codePoints, uint32_t count)
{
    if (codePoints == nullptr && count > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (uint32_t i = 0; i < count; ++i)
        writeCode(codePoints[i]);
    return count;
}

} // namespace orrin
