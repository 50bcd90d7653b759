/*
 * Joins UTF-16 surrogate pairs into code points. One join template serves both uint32_t and
 * wchar_t input; replaceEx and fromUcs2Ex use it. toUcs2Ex goes the other way without splitting:
 * each code becomes one unit, so the output length equals count.
 */
#include "orrin_ccs_ucs2_to_ucs4.h"

#include "orrin_system.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

namespace orrin {

namespace {

template <typename Unit>
uint32_t join(uint32_t* out, const Unit* in, uint32_t count)
{
    uint32_t written = 0;
    uint32_t i = 0;
    // Reading in[i + 1] before writing out[written] keeps this safe in place:
    // written never passes i.
    while (i < count) {
        const uint32_t unit = static_cast<uint32_t>(in[i]);
        // The mask picks out high surrogates D800–DBFF only; a lone low surrogate passes through
        // unchanged.
        if ((unit & 0xFFFFFC00) != 0xD800) {
            out[written++] = unit;
            ++i;
            continue;
        }
        // At the last unit, next is 0, which fails the low-surrogate test and gives U+FFFD.
        const uint32_t next = i + 1 < count ? static_cast<uint32_t>(in[i + 1]) : 0;
        if ((next & 0xFFFFFC00) == 0xDC00) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out[written++] = 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00);
            i += 2;
        } else {
            // Only the unpaired high surrogate is consumed; the unit after it is looked at afresh.
            out[written++] = 0xFFFD;
            ++i;
        }
    }
    return written;
}

} // namespace

uint32_t CcsUcs2ToUcs4::joinSurrogates(uint32_t* out, const uint32_t* in, uint32_t count)
{
    if (count != 0 && (out == nullptr || in == nullptr))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return join(out, in, count);
}

uint32_t CcsUcs2ToUcs4::joinSurrogates(uint32_t* out, const wchar_t* in, uint32_t count)
{
    if (count != 0 && (out == nullptr || in == nullptr))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    return join(out, in, count);
}

uint32_t CcsUcs2ToUcs4::replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const
{
    return joinSurrogates(out, in, count);
}

uint32_t CcsUcs2ToUcs4::fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const
{
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Joining never makes more codes than there are units.
    xchars room = out.prepareAppend(count);
    uint32_t written = join(room.data, in, count);
    out.fix(written);
    return written;
}

uint32_t CcsUcs2ToUcs4::toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const
{
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    wchars room = out.prepareAppend(count);
    for (uint32_t i = 0; i < count; ++i)
        room.data[i] = static_cast<wchar_t>(in[i]);
    out.fix(count);
    return count;
}

} // namespace orrin
