#ifndef ORRIN_XA_TRANSLATOR_AC_H
#define ORRIN_XA_TRANSLATOR_AC_H

#include "orrin_smart_ptr.h"
#include "orrin_xa_translator.h"

namespace orrin {

// The translator of every set whose ASCII characters keep their ASCII
// values (all the sets of CharCoding). Immutable.
class XaTranslatorAc : public XaTranslator {
public:
    explicit XaTranslatorAc(CharCoding::CCS ccs) : set(ccs) {}

    CharCoding::CCS ccs() const override { return set; }
    // code when it is at most 0x7F, else -1.
    int toAscii(xchar_t code) const override;
    // The character widened with its sign: a byte above 0x7F gives a
    // negative code (as a 32-bit value).
    xchar_t fromAscii(char c) const override;

    // The process-wide translator, made on the first call (under the System
    // lock) with that call's ccs; later calls get the same object whatever
    // they pass. The pointer does not own it: it lives until the process
    // ends and may be shared by all threads.
    static smart_ptr<XaTranslator> getDefault(CharCoding::CCS ccs);

private:
    CharCoding::CCS set;
};

} // namespace orrin

#endif
