#ifndef ORRIN_CCS_UCS4_TO_UCS2_H
#define ORRIN_CCS_UCS4_TO_UCS2_H

#include "orrin_ccs_converter.h"

namespace orrin {

// Code points (UCS4) to UTF-16 units (UCS2): one unit up to U+FFFF, a
// surrogate pair up to U+10FFFF, U+FFFD above. The output may be longer
// than the input, so there is no in-place replaceEx (the base raises).
class CcsUcs4ToUcs2 : public CcsConverter {
public:
    // Appends the UTF-16 units of count code points; a null in with a
    // non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t convertEx(Xstring& out, const xchar_t* in, uint32_t count) const override;
    // Appends the count units unchanged; a null in with a non-zero count
    // raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const override;
    // The splitting of convertEx into a Wstring.
    uint32_t toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const override;

    // The number of units that splitToUtf16 writes for these code points; a
    // null in with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED, a total beyond 32 bits
    // raises ErrorCode::INDEX_OUT_OF_RANGE.
    static uint32_t countUtf16Units(const uint32_t* in, uint32_t count);

    // Writes the units of count code points into out, which must hold
    // countUtf16Units(in, count) elements and must not overlap in; returns
    // the number written. A null out or in with a non-zero count raises
    // ErrorCode::ARGUMENT_REQUIRED.
    static uint32_t splitToUtf16(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t splitToUtf16(wchar_t* out, const uint32_t* in, uint32_t count);

    CharCoding::CCS sourceCcs() const override { return CharCoding::CCS::UCS4; }
    CharCoding::CCS targetCcs() const override { return CharCoding::CCS::UCS2; }
    CharCoding::CCS auxiliaryCcs() const override { return CharCoding::CCS::UCS2; }
};

} // namespace orrin

#endif
