/*
 * Maps between code points and ASCII and hands out one shared translator. Anything above 0x7F has
 * no ASCII form and yields -1.
 */
#include "orrin_xa_translator_ac.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace orrin {

int XaTranslatorAc::toAscii(xchar_t code) const { return code <= 0x7F ? static_cast<int>(code) : -1; }

xchar_t XaTranslatorAc::fromAscii(char c) const { return static_cast<xchar_t>(static_cast<int32_t>(c)); }

smart_ptr<XaTranslator> XaTranslatorAc::getDefault(CharCoding::CCS ccs)
{
    // Never destroyed: holders anywhere, static destructors included, may
    // still use it.
    static XaTranslatorAc* instance = nullptr;
    // Creation is serialized on the system lock. Only the first call's ccs is used; later
    // arguments are ignored.
    ScopedLock guard(*System::getInstance());
    if (instance == nullptr)
        instance = new XaTranslatorAc(ccs);
    return smart_ptr<XaTranslator>(instance, SmartPtrBlock::NEVER_DELETE);
}

} // namespace orrin
