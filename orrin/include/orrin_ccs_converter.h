#ifndef ORRIN_CCS_CONVERTER_H
#define ORRIN_CCS_CONVERTER_H

#include <cstdint>

#include "orrin_char_coding.h"

namespace orrin {

class Wstring;
class Xstring;

// Converts character codes from one coded character set into another, code
// by code. Converters are immutable once built and may be shared by any
// number of threads. The appending operations append to the string passed
// in and return the number of codes appended; a failed call appends
// nothing. The input must not lie inside the string appended to.
class CcsConverter {
public:
    // Appends the conversion of count codes: reserves count codes, runs
    // replaceEx into them and keeps as many as it returns. A null in with a
    // non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    virtual uint32_t convertEx(Xstring& out, const xchar_t* in, uint32_t count) const;
    // Converts count codes of the source set from in into out and returns the
    // number of codes written; out may be in itself. The base has no such
    // conversion and raises ErrorCode::UNSUPPORTED_METHOD "replace() is not available.".
    virtual uint32_t replaceEx(xchar_t* out, const xchar_t* in, uint32_t count) const;
    // Appends the codes of the source set for count UTF-16 units. The base
    // raises ErrorCode::UNSUPPORTED_METHOD "fromUcs2() is not available.".
    virtual uint32_t fromUcs2Ex(Xstring& out, const wchar_t* in, uint32_t count) const;
    // Appends the UTF-16 units of count codes of the source set. The base
    // raises ErrorCode::UNSUPPORTED_METHOD "toUcs2() is not available.".
    virtual uint32_t toUcs2Ex(Wstring& out, const xchar_t* in, uint32_t count) const;

    virtual ~CcsConverter();

    virtual CharCoding::CCS sourceCcs() const = 0;
    virtual CharCoding::CCS targetCcs() const = 0;
    // A third set the converter is associated with; not used for routing.
    virtual CharCoding::CCS auxiliaryCcs() const = 0;

    // A new Xstring tagged with targetCcs, filled by convertEx. A null in
    // with a non-zero count raises ErrorCode::ARGUMENT_REQUIRED.
    Xstring convert(const xchar_t* in, uint32_t count) const;

protected:
    CcsConverter() = default;
    CcsConverter(const CcsConverter&) = default;
    CcsConverter& operator=(const CcsConverter&) = default;
};

} // namespace orrin

#endif
