/*
 * Base converter. convertEx reserves count codes in out, lets replaceEx write them, and then fixes
 * the length to what was written. The base replaceEx, fromUcs2Ex and toUcs2Ex all raise
 * UNSUPPORTED_METHOD, so convert works only where replaceEx is overridden.
 */
#include "orrin_ccs_converter.h"

#include "orrin_system.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

namespace orrin {

uint32_t CcsConverter::convertEx(Xstring& out, const xchar_t* in, uint32_t count) const
{
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The room holds exactly count codes, so replaceEx must write no more than count.
    xchars room = out.prepareAppend(count);
    uint32_t written = replaceEx(room.data, in, count);
    out.fix(written);
    return written;
}

uint32_t CcsConverter::replaceEx(xchar_t*, const xchar_t*, uint32_t) const
{
    ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "replace() is not available.");
}

uint32_t CcsConverter::fromUcs2Ex(Xstring&, const wchar_t*, uint32_t) const
{
    ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "fromUcs2() is not available.");
}

uint32_t CcsConverter::toUcs2Ex(Wstring&, const xchar_t*, uint32_t) const
{
    ORRIN_RAISE(ErrorCode::UNSUPPORTED_METHOD, "toUcs2() is not available.");
}

CcsConverter::~CcsConverter() = default;

Xstring CcsConverter::convert(const xchar_t* in, uint32_t count) const
{
    // A zero count accepts a null pointer and yields an empty string tagged with targetCcs().
    if (in == nullptr && count > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    Xstring out(targetCcs());
    convertEx(out, in, count);
    return out;
}

} // namespace orrin
