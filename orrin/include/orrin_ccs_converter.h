#ifndef ORRIN_CCS_CONVERTER_H
#define ORRIN_CCS_CONVERTER_H

#include <cstdint>

namespace orrin {

// Converts character codes from one coded character set into another, code
// by code. A coded character set is named by its CharCoding::CCS number
// (1 US_ASCII, 2 SHIFT_JIS, 3 MS932, 4 JIS, 5 EUC_JP, 6 UCS2, 7 UCS4).
// Converters are immutable once built and may be shared by any number of
// threads.
class CcsConverter {
public:
    // Converts count codes of the source set from in into out and returns the
    // number of codes written; out may be in itself. The base has no such
    // conversion and raises 0x2C038 "replace() is not available.".
    virtual uint32_t replaceEx(uint32_t* out, const uint32_t* in, uint32_t count) const;

    virtual ~CcsConverter();

    virtual uint32_t sourceCcs() const = 0;
    virtual uint32_t targetCcs() const = 0;
    // A third set the converter is associated with; not used for routing.
    virtual uint32_t auxiliaryCcs() const = 0;

protected:
    CcsConverter() = default;
    CcsConverter(const CcsConverter&) = default;
    CcsConverter& operator=(const CcsConverter&) = default;
};

} // namespace orrin

#endif
