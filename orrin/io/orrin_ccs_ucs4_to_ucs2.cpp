/*
 * Splits code points into UTF-16. countUtf16Units sizes the output first, so convertEx and
 * toUcs2Ex reserve exactly what split writes. fromUcs2Ex widens units one for one with no joining,
 * so surrogates are copied as they are.
 */
#include "orrin_ccs_ucs4_to_ucs2.h"

#include "orrin_system.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

namespace orrin {

namespace {

template <typename Unit>
uint32_t split(Unit* out, const uint32_t* in, uint32_t count)
{
    uint32_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t cp = in[i];
        if (cp < 0x10000) {
            out[written++] = static_cast<Unit>(cp);
        } else if (cp <= 0x10FFFF) {
            // Example: 0x1F600 gives 0xD800 + (0xF600 >> 10) = D83D, then 0xDC00 + 0x200 = DE00.
            out[written++] = static_cast<Unit>(0xD800 + ((cp - 0x10000) >> 10));
            out[written++] = static_cast<Unit>(0xDC00 + (cp & 0x3FF));
        } else {
            // Values above 0x10FFFF take a single unit, which matches countUtf16Units counting an
            // extra unit only for 0x10000–0x10FFFF.
            out[written++] = static_cast<Unit>(0xFFFD);
        }
    }
    return written;
}

} // namespace

uint32_t CcsUcs4ToUcs2::countUtf16Units(const uint32_t* in, uint32_t count)
{
    if (count != 0 && in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Counted in 64 bits because up to 2 × count units cannot wrap here; a total above UINT32_MAX
    // raises.
    uint64_t units = count;
    for (uint32_t i = 0; i < count; ++i)
        units += (in[i] >= 0x10000 && in[i] <= 0x10FFFF) ? 1 : 0;
    if (units > UINT32_MAX)
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    return static_cast<uint32_t>(units);
}

uint32_t CcsUcs4ToUcs2::splitToUtf16(uint32_t* out, const uint32_t* in, uint32_t count)
{
    if (count != 0 && (out == nullptr || in == nullptr))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return split(out, in, count);
}

uint32_t CcsUcs4ToUcs2::splitToUtf16(wchar_t* out, const uint32_t* in, uint32_t count)
{
    if (count != 0 && (out == nullptr || in == nullptr))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return split(out, in, count);
}

uint32_t CcsUcs4ToUcs2::convertEx(Xstring& out, const xchar_t* in, uint32_t count) const
{
    uint32_t units = countUtf16Units(in, count);
    // Since units is never below count, zero means empty input.
    if (units == 0)
        return 0;
    xchars room = out.prepareAppend(units);
    split(room.data, in, count);
    out.fix(units);
    return units;
}

uint32_t CcsUcs4ToUcs2::fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const
{
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    xchars room = out.prepareAppend(count);
    for (uint32_t i = 0; i < count; ++i)
        room.data[i] = static_cast<xchar_t>(in[i]);
    out.fix(count);
    return count;
}

uint32_t CcsUcs4ToUcs2::toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const
{
    uint32_t units = countUtf16Units(in, count);
    if (units == 0)
        return 0;
    wchars room = out.prepareAppend(units);
    split(room.data, in, count);
    out.fix(units);
    return units;
}

} // namespace orrin
