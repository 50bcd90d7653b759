#ifndef ORRIN_CCS_UCS2_TO_UCS4_H
#define ORRIN_CCS_UCS2_TO_UCS4_H

#include "orrin_ccs_converter.h"

namespace orrin {

// UTF-16 units (UCS2) to code points (UCS4). A high surrogate followed by a
// low surrogate becomes the code point of the pair; a high surrogate followed
// by anything else, or last, becomes U+FFFD and only it is consumed; every
// other unit, a lone low surrogate included, stands for itself.
class CcsUcs2ToUcs4 : public CcsConverter {
public:
    // Joins the pairs of count units from in into out (out may be in) and
    // returns the number of code points; a null out or in with a non-zero
    // count raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const override;
    // Appends the code points of count units, joined as replaceEx does; a
    // null in with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const override;
    // Appends the count units unchanged; a null in with a non-zero count
    // raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const override;

    // The same joining over units held in 32-bit elements of either kind;
    // out must hold count codes and may be in. Raise as replaceEx.
    static uint32_t joinSurrogates(uint32_t* out, const uint32_t* in, uint32_t count);
    static uint32_t joinSurrogates(uint32_t* out, const wchar_t* in, uint32_t count);

    CharCoding::CCS sourceCcs() const override { return CharCoding::CCS::UCS2; }
    CharCoding::CCS targetCcs() const override { return CharCoding::CCS::UCS4; }
    CharCoding::CCS auxiliaryCcs() const override { return CharCoding::CCS::UCS4; }
};

} // namespace orrin

#endif
