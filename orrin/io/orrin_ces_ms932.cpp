/*
 * Shift_JIS codec that hands the MS932 mapping functions to the CesSjis base, and gets its
 * translator from the default for its ccs.
 */
#include "orrin_ces_ms932.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_xa_translator_ac.h"

namespace orrin {

CesMs932::CesMs932() : CesSjis(&CcttJpcToUcs2::fromMs932ToUcs2, &CcttUcs2ToJpc::fromUcs2ToMs932) {}

CesMs932::~CesMs932() {}

smart_ptr<XaTranslator> CesMs932::getXaTranslator() const { return XaTranslatorAc::getDefault(ccs()); }

} // namespace orrin
