/*
 * Builds an Iconv stocked with the standard translators and converters. Converters cover UCS-2 to
 * and from UCS-4, every ordered pair of distinct sets in SETS, and US-ASCII to and from each set.
 * Translators cover US-ASCII, JIS, Shift_JIS, MS932, EUC-JP and the CesUcsUtf variants.
 */
#include "orrin_iconv_prov.h"

#include "orrin_ccs_any_to_any.h"
#include "orrin_ccs_ucs2_to_ucs4.h"
#include "orrin_ccs_ucs4_to_ucs2.h"
#include "orrin_ces_eucjp.h"
#include "orrin_ces_jis.h"
#include "orrin_ces_ms932.h"
#include "orrin_ces_sjis.h"
#include "orrin_ces_ucs_utf.h"
#include "orrin_ces_us_ascii.h"
#include "orrin_std_ccs_converter.h"

namespace orrin {

IconvProv::IconvProv() : iconv(smart_ptr<Iconv>::create())
{
    static const CharCoding::CCS SETS[] = {CharCoding::CCS::EUC_JP, CharCoding::CCS::JIS,
                                           CharCoding::CCS::SHIFT_JIS, CharCoding::CCS::MS932,
                                           CharCoding::CCS::UCS2};
    iconv->addConverter(smart_ptr<CcsUcs2ToUcs4>::create());
    iconv->addConverter(smart_ptr<CcsUcs4ToUcs2>::create());
    for (CharCoding::CCS from : SETS) {
        for (CharCoding::CCS to : SETS) {
            // The 5 sets give 5 × 4 = 20 StdCcsConverter entries, since identity pairs are
            // skipped.
            if (from != to)
                iconv->addConverter(smart_ptr<StdCcsConverter>::create(from, to));
        }
    }
    iconv->addTranslator(smart_ptr<CesUsAscii>::create());
    iconv->addTranslator(smart_ptr<CesJis>::create());
    iconv->addTranslator(smart_ptr<CesSjis>::create());
    iconv->addTranslator(smart_ptr<CesMs932>::create());
    iconv->addTranslator(smart_ptr<CesEucJp>::create());
    for (uint32_t width : {CesUcsUtf::WIDTH_UCS2, CesUcsUtf::WIDTH_UCS4}) {
        // Each width is combined with scheme values 0 to 7, giving 2 × 8 = 16 CesUcsUtf
        // translators; what each value means is set by CesUcsUtf::TYPE.
        for (uint32_t scheme = 0; scheme < 8; ++scheme)
            iconv->addTranslator(smart_ptr<CesUcsUtf>::create(static_cast<CesUcsUtf::TYPE>(width | scheme)));
    }
    for (CharCoding::CCS set : SETS) {
        // Each set gets a CcsAnyToAny in both directions, which adds 10 converters.
        iconv->addConverter(smart_ptr<CcsAnyToAny>::create(CharCoding::CCS::US_ASCII, set));
        iconv->addConverter(smart_ptr<CcsAnyToAny>::create(set, CharCoding::CCS::US_ASCII));
    }
}

IconvProv::~IconvProv() {}

} // namespace orrin
