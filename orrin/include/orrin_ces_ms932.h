#ifndef ORRIN_CES_MS932_H
#define ORRIN_CES_MS932_H

#include "orrin_ces_sjis.h"

namespace orrin {

// MS932: the Shift_JIS bytes and rules with the MS932 lookups (U+005C and
// U+00A5 as 0x5C, U+FF3C as 0x815F, 0x8160 as U+FF5E).
class CesMs932 : public CesSjis {
public:
    CesMs932();
    ~CesMs932() override;

    CharCoding::CCS ccs() const override { return CharCoding::CCS::MS932; }
    CharCoding::CES ces() const override { return CharCoding::CES::MS932; }
    smart_ptr<XaTranslator> getXaTranslator() const override;
};

} // namespace orrin

#endif
