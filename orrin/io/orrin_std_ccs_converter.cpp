/*
 * Converts codes among Shift_JIS, MS932, JIS, EUC-JP and UCS-2. The constructor checks that the
 * two sets differ and lie in that range. It then takes, from the source set's row in FUNCTIONS,
 * the replace function for the target set and the source's functions to and from UCS-2. Every
 * per-character routine runs through mapEach. The string-appending overloads reserve room at the
 * end of the string, convert into it and then fix the length.
 */
#include "orrin_std_ccs_converter.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_jis_code_util.h"
#include "orrin_system.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

namespace orrin {

namespace {

// The numbers of CharCoding::CCS this converter handles.
enum : uint32_t { SHIFT_JIS = 2, MS932 = 3, JIS = 4, EUC_JP = 5, UCS2 = 6 };

// Applies map to each of count input values and stores the results, casting through uint32_t on
// the way in and to Out on the way out, and returns count. A zero count touches neither pointer,
// so null buffers are accepted then.
template <typename Out, typename In, typename Map>
uint32_t mapEach(Out* out, const In* in, uint32_t count, Map map)
{
    if (count != 0 && (out == nullptr || in == nullptr))
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = static_cast<Out>(map(static_cast<uint32_t>(in[i])));
    return count;
}

uint32_t identity(uint32_t code)
{
    return code;
}

// Shift_JIS to JIS for one code. ASCII, the one-byte range 0xA1–0xDF and values past 16 bits pass
// through unchanged; only two-byte codes go to JisCodeUtil.
uint32_t sjisToJis(uint32_t code)
{
    if (code <= 0x7F || (code >= 0xA1 && code <= 0xDF) || code > 0xFFFF)
        return code;
    return JisCodeUtil::sjisToJis(code);
}

uint32_t sjisToEucJp(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    // EUC-JP writes the one-byte 0xA1–0xDF range behind a 0x8E prefix byte: e.g. 0xB1 becomes
    // 0x8EB1.
    if (code >= 0xA1 && code <= 0xDF)
        return 0x8E00 | code;
    return JisCodeUtil::sjisToEucJp(code);
}

// The inverse of sjisToJis, with the same pass-through ranges.
uint32_t jisToSjis(uint32_t code)
{
    if (code <= 0x7F || (code >= 0xA1 && code <= 0xDF) || code > 0xFFFF)
        return code;
    return JisCodeUtil::jisToSjis(code);
}

uint32_t jisToEucJp(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    if (code >= 0xA1 && code <= 0xDF)
        return 0x8E00 | code;
    return JisCodeUtil::jisToEucJp(code);
}

uint32_t eucJpToJis(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    // The prefix rule in reverse: 0x8EB1 drops its prefix byte and becomes 0xB1, which is the same
    // value in JIS and in Shift_JIS.
    if (code >= 0x8EA1 && code <= 0x8EDF)
        return code & 0xFF;
    return JisCodeUtil::eucJpToJis(code);
}

uint32_t eucJpToSjis(uint32_t code)
{
    if (code <= 0x7F || code > 0xFFFF)
        return code;
    if (code >= 0x8EA1 && code <= 0x8EDF)
        return code & 0xFF;
    return JisCodeUtil::eucJpToSjis(code);
}

// One row per source set, holding its functions from and to UCS-2 and its replace functions into
// every other set.
struct Functions {
    StdCcsConverter::FromUcs2Function fromUcs2;
    StdCcsConverter::ToUcs2Function toUcs2;
    // By target set, SHIFT_JIS to UCS2; null for the source itself.
    StdCcsConverter::ReplaceFunction replace[5];
};

// Rows follow the CCS numbers, so set n is FUNCTIONS[n - SHIFT_JIS]; e.g. MS932 (3) is row 1. The
// MS932 row reuses the Shift_JIS routines for JIS and EUC-JP. The JIS and EUC-JP rows give the
// same function for Shift_JIS and MS932 targets.
const Functions FUNCTIONS[5] = {
    {StdCcsConverter::convUcs2ToSjis,
     StdCcsConverter::convSjisToUcs2,
     {nullptr, StdCcsConverter::replaceSjisToMs932, StdCcsConverter::replaceSjisToJis,
      StdCcsConverter::replaceSjisToEucJp, StdCcsConverter::replaceSjisToUcs2}},
    {StdCcsConverter::convUcs2ToMs932,
     StdCcsConverter::convMs932ToUcs2,
     {StdCcsConverter::replaceMs932ToSjis, nullptr, StdCcsConverter::replaceSjisToJis,
      StdCcsConverter::replaceSjisToEucJp, StdCcsConverter::replaceMs932ToUcs2}},
    {StdCcsConverter::convUcs2ToJis,
     StdCcsConverter::convJisToUcs2,
     {StdCcsConverter::replaceJisToSjis, StdCcsConverter::replaceJisToSjis, nullptr,
      StdCcsConverter::replaceJisToEucJp, StdCcsConverter::replaceJisToUcs2}},
    {StdCcsConverter::convUcs2ToEucJp,
     StdCcsConverter::convEucJpToUcs2,
     {StdCcsConverter::replaceEucJpToSjis, StdCcsConverter::replaceEucJpToSjis, StdCcsConverter::replaceEucJpToJis,
      nullptr, StdCcsConverter::replaceEucJpToUcs2}},
    {StdCcsConverter::convUcs2ToX,
     StdCcsConverter::convUcs2ToW,
     {StdCcsConverter::replaceUcs2ToSjis, StdCcsConverter::replaceUcs2ToMs932, StdCcsConverter::replaceUcs2ToJis,
      StdCcsConverter::replaceUcs2ToEucJp, nullptr}},
};

// The appending forms: the conversion writes straight into room reserved
// at the end of the string, which is kept only when it succeeds.
uint32_t appendCodes(Xstring& out, const wchar_t* in, uint32_t count, StdCcsConverter::FromUcs2Function convert)
{
    // An empty input appends nothing and accepts a null pointer.
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // The output has one code per input unit, so count is both the room reserved and the length
    // fixed afterwards.
    xchars room = out.prepareAppend(count);
    convert(room.data, in, count);
    out.fix(count);
    return count;
}

uint32_t appendUnits(Wstring& out, const xchar_t* in, uint32_t count, StdCcsConverter::ToUcs2Function convert)
{
    if (count == 0)
        return 0;
    if (in == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    wchars room = out.prepareAppend(count);
    convert(room.data, in, count);
    out.fix(count);
    return count;
}

} // namespace

StdCcsConverter::StdCcsConverter(CharCoding::CCS sourceSet, CharCoding::CCS targetSet)
    : source(sourceSet), target(targetSet)
{
    const uint32_t from = static_cast<uint32_t>(sourceSet);
    const uint32_t to = static_cast<uint32_t>(targetSet);
    // Both sets must be one of the five handled here and must differ; e.g. (SHIFT_JIS, SHIFT_JIS)
    // raises, and its replace entry would be null anyway.
    if (from < SHIFT_JIS || from > UCS2 || to < SHIFT_JIS || to > UCS2 || from == to)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // E.g. MS932 (3) to EUC_JP (5) takes row 1, column 3, which is replaceSjisToEucJp.
    const Functions& functions = FUNCTIONS[from - SHIFT_JIS];
    replace = functions.replace[to - SHIFT_JIS];
    fromUcs2 = functions.fromUcs2;
    toUcs2 = functions.toUcs2;
}

// Turns codes of the source set into codes of the target set one for one, through the function
// chosen at construction.
uint32_t StdCcsConverter::replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const
{
    return replace(out, in, count);
}

uint32_t StdCcsConverter::fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const
{
    return appendCodes(out, in, count, fromUcs2);
}

uint32_t StdCcsConverter::toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const
{
    return appendUnits(out, in, count, toUcs2);
}

uint32_t StdCcsConverter::fromUcs2Codes(xchar_t* out, const wchar_t* in, uint32_t count) const
{
    return fromUcs2(out, in, count);
}

uint32_t StdCcsConverter::toUcs2Units(wchar_t* out, const xchar_t* in, uint32_t count) const
{
    return toUcs2(out, in, count);
}

// The name passed on selects the buffer-filling overload of the same name, the one matching
// FromUcs2Function. The other appending overloads below follow the same pattern.
uint32_t StdCcsConverter::convUcs2ToSjis(Xstring& out, const wchar_t* in, uint32_t count)
{
    return appendCodes(out, in, count, convUcs2ToSjis);
}

uint32_t StdCcsConverter::convUcs2ToMs932(Xstring& out, const wchar_t* in, uint32_t count)
{
    return appendCodes(out, in, count, convUcs2ToMs932);
}

uint32_t StdCcsConverter::convUcs2ToJis(Xstring& out, const wchar_t* in, uint32_t count)
{
    return appendCodes(out, in, count, convUcs2ToJis);
}

uint32_t StdCcsConverter::convUcs2ToEucJp(Xstring& out, const wchar_t* in, uint32_t count)
{
    return appendCodes(out, in, count, convUcs2ToEucJp);
}

uint32_t StdCcsConverter::convUcs2ToX(Xstring& out, const wchar_t* in, uint32_t count)
{
    return appendCodes(out, in, count, convUcs2ToX);
}

// Each appending decode reserves one UCS-2 unit per input code.
uint32_t StdCcsConverter::convSjisToUcs2(Wstring& out, const xchar_t* in, uint32_t count)
{
    return appendUnits(out, in, count, convSjisToUcs2);
}

uint32_t StdCcsConverter::convMs932ToUcs2(Wstring& out, const xchar_t* in, uint32_t count)
{
    return appendUnits(out, in, count, convMs932ToUcs2);
}

uint32_t StdCcsConverter::convJisToUcs2(Wstring& out, const xchar_t* in, uint32_t count)
{
    return appendUnits(out, in, count, convJisToUcs2);
}

uint32_t StdCcsConverter::convEucJpToUcs2(Wstring& out, const xchar_t* in, uint32_t count)
{
    return appendUnits(out, in, count, convEucJpToUcs2);
}

uint32_t StdCcsConverter::convUcs2ToW(Wstring& out, const xchar_t* in, uint32_t count)
{
    return appendUnits(out, in, count, convUcs2ToW);
}

// MS932 codes are taken as Shift_JIS codes unchanged in both directions; no code is remapped.
uint32_t StdCcsConverter::replaceSjisToMs932(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, identity);
}

uint32_t StdCcsConverter::replaceSjisToJis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, sjisToJis);
}

uint32_t StdCcsConverter::replaceSjisToEucJp(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, sjisToEucJp);
}

uint32_t StdCcsConverter::replaceSjisToUcs2(uint32_t* out, const uint32_t* in, uint32_t count)
{
    // The decoded UCS-2 value is stored as a code, which lets UCS2 be the target of replace.
    return mapEach(out, in, count, CcttJpcToUcs2::fromSjisToUcs2);
}

uint32_t StdCcsConverter::replaceMs932ToSjis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, identity);
}

uint32_t StdCcsConverter::replaceMs932ToUcs2(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromMs932ToUcs2);
}

uint32_t StdCcsConverter::replaceJisToSjis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, jisToSjis);
}

uint32_t StdCcsConverter::replaceJisToEucJp(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, jisToEucJp);
}

uint32_t StdCcsConverter::replaceJisToUcs2(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromJisToUcs2);
}

uint32_t StdCcsConverter::replaceEucJpToSjis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, eucJpToSjis);
}

uint32_t StdCcsConverter::replaceEucJpToJis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, eucJpToJis);
}

uint32_t StdCcsConverter::replaceEucJpToUcs2(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromEucJpToUcs2);
}

// With UCS2 as the source, replace uses the same tables as the fromUcs2 functions below.
uint32_t StdCcsConverter::replaceUcs2ToSjis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToSjis);
}

uint32_t StdCcsConverter::replaceUcs2ToMs932(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToMs932);
}

uint32_t StdCcsConverter::replaceUcs2ToJis(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToJis);
}

uint32_t StdCcsConverter::replaceUcs2ToEucJp(uint32_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToEucJp);
}

uint32_t StdCcsConverter::convUcs2ToSjis(uint32_t* out, const wchar_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToSjis);
}

uint32_t StdCcsConverter::convUcs2ToMs932(uint32_t* out, const wchar_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToMs932);
}

uint32_t StdCcsConverter::convUcs2ToJis(uint32_t* out, const wchar_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToJis);
}

uint32_t StdCcsConverter::convUcs2ToEucJp(uint32_t* out, const wchar_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttUcs2ToJpc::fromUcs2ToEucJp);
}

// UCS-2 to the code form is a plain widening: each unit becomes its own value.
uint32_t StdCcsConverter::convUcs2ToX(uint32_t* out, const wchar_t* in, uint32_t count)
{
    return mapEach(out, in, count, identity);
}

uint32_t StdCcsConverter::convSjisToUcs2(wchar_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromSjisToUcs2);
}

uint32_t StdCcsConverter::convMs932ToUcs2(wchar_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromMs932ToUcs2);
}

uint32_t StdCcsConverter::convJisToUcs2(wchar_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromJisToUcs2);
}

uint32_t StdCcsConverter::convEucJpToUcs2(wchar_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, CcttJpcToUcs2::fromEucJpToUcs2);
}

// The reverse passes each code through and casts it to wchar_t.
uint32_t StdCcsConverter::convUcs2ToW(wchar_t* out, const uint32_t* in, uint32_t count)
{
    return mapEach(out, in, count, identity);
}

} // namespace orrin
