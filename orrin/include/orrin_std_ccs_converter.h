#ifndef ORRIN_STD_CCS_CONVERTER_H
#define ORRIN_STD_CCS_CONVERTER_H

#include "orrin_ccs_converter.h"

namespace orrin {

// Converts between the Japanese coded character sets and UCS-2: any ordered
// pair of distinct sets among SHIFT_JIS (2), MS932 (3), JIS (4), EUC_JP (5)
// and UCS2 (6). Codes never fail to convert: what the target lacks becomes
// its full-width question mark (towards a Japanese set) or U+3000 (an empty
// table position towards UCS-2). Code points above U+FFFF are not UCS-2 and
// take the fallback, never the character of their low 16 bits.
class StdCcsConverter : public CcsConverter {
public:
    // Code-for-code conversion of count codes from in to out (out may be in);
    // returns count. A null out or in with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    using ReplaceFunction = uint32_t (*)(uint32_t* out, const uint32_t* in, uint32_t count);
    // One code per UTF-16 unit into caller memory of count codes.
    using FromUcs2Function = uint32_t (*)(uint32_t* out, const wchar_t* in, uint32_t count);
    // One UTF-16 unit per code into caller memory of count units.
    using ToUcs2Function = uint32_t (*)(wchar_t* out, const uint32_t* in, uint32_t count);

    // Chooses the functions of the pair; a pair outside the five sets, or a
    // set paired with itself, raises ErrorCode::ARGUMENT_REQUIRED.
    StdCcsConverter(CharCoding::CCS source, CharCoding::CCS target);

    // The replace function of the pair.
    uint32_t replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const override;
    // Append one code per unit, or one unit per code, through the from-UCS-2
    // and to-UCS-2 functions of the source set; they raise as those do.
    uint32_t fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const override;
    uint32_t toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const override;
    // The same functions into caller memory of count elements.
    uint32_t fromUcs2Codes(xchar_t* out, const wchar_t* in, uint32_t count) const;
    uint32_t toUcs2Units(wchar_t* out, const xchar_t* in, uint32_t count) const;

    CharCoding::CCS sourceCcs() const override { return source; }
    CharCoding::CCS targetCcs() const override { return target; }
    CharCoding::CCS auxiliaryCcs() const override { return CharCoding::CCS::UCS4; }

    // Replace functions. Between the JIS-family sets they apply the row and
    // cell arithmetic (ASCII unchanged, half-width katakana 0xA1-0xDF as
    // 0x8EA1-0x8EDF in EUC-JP); Shift_JIS and MS932 codes are the same
    // numbers; to and from UCS2 they go through the table lookups. Values
    // above 0xFFFF are no Japanese code and pass the arithmetic unchanged.
    static uint32_t replaceSjisToMs932(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceSjisToJis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceSjisToEucJp(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceSjisToUcs2(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceMs932ToSjis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceMs932ToUcs2(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceJisToSjis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceJisToEucJp(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceJisToUcs2(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceEucJpToSjis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceEucJpToJis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceEucJpToUcs2(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceUcs2ToSjis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceUcs2ToMs932(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceUcs2ToJis(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t replaceUcs2ToEucJp(uint32_t* out, const uint32_t* in, uint32_t count);

    // From UTF-16 units through the lookup of the set (convUcs2ToX copies),
    // appended to out or written to caller memory of count codes. A null out
    // pointer or in with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED; returns count.
    static uint32_t convUcs2ToSjis(Xstring& out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToMs932(Xstring& out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToJis(Xstring& out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToEucJp(Xstring& out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToX(Xstring& out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToSjis(uint32_t* out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToMs932(uint32_t* out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToJis(uint32_t* out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToEucJp(uint32_t* out, const wchar_t* in, uint32_t count);
    static uint32_t convUcs2ToX(uint32_t* out, const wchar_t* in, uint32_t count);

    // To UTF-16 units through the lookup of the set (convUcs2ToW copies),
    // appended to out or written to caller memory of count units. A null out
    // pointer or in with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED; returns count.
    static uint32_t convSjisToUcs2(Wstring& out, const xchar_t* in, uint32_t count);
    static uint32_t convMs932ToUcs2(Wstring& out, const xchar_t* in, uint32_t count);
    static uint32_t convJisToUcs2(Wstring& out, const xchar_t* in, uint32_t count);
    static uint32_t convEucJpToUcs2(Wstring& out, const xchar_t* in, uint32_t count);
    static uint32_t convUcs2ToW(Wstring& out, const xchar_t* in, uint32_t count);
    static uint32_t convSjisToUcs2(wchar_t* out, const uint32_t* in, uint32_t count);
    static uint32_t convMs932ToUcs2(wchar_t* out, const uint32_t* in, uint32_t count);
    static uint32_t convJisToUcs2(wchar_t* out, const uint32_t* in, uint32_t count);
    static uint32_t convEucJpToUcs2(wchar_t* out, const uint32_t* in, uint32_t count);
    static uint32_t convUcs2ToW(wchar_t* out, const uint32_t* in, uint32_t count);

private:
    ReplaceFunction replace;
    FromUcs2Function fromUcs2;
    ToUcs2Function toUcs2;
    CharCoding::CCS source;
    CharCoding::CCS target;
};

} // namespace orrin

#endif
