/*
 * Encodes and decodes EUC-JP. The fromUcs2 and fromUcs4 paths map Unicode through
 * CcttUcs2ToJpc::fromUcs2ToEucJp and write each code as one or two bytes. encode writes codes that
 * are already EUC-JP. decode only pairs lead and trail bytes into codes, while toUcs2 and toUcs4
 * also map those pairs through CcttJpcToUcs2. Each sink appends to out and reports how many units
 * it added.
 */
#include "orrin_ces_eucjp.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_ces_sink.h"
#include "orrin_jpc_byte_rules.h"
#include "orrin_system.h"
#include "orrin_unicode_util.h"
#include "orrin_xa_translator_ac.h"

namespace orrin {

namespace {

void checkInput(const void* p, uint32_t count)
{
    if (p == nullptr && count != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

void putCode(CesByteSink& sink, uint32_t code)
{
    // Two bytes are reserved, the most one code takes; isEucJpSingle decides whether one or two
    // are written.
    sink.advance(JpcByteRules::put(sink.room(2), code, JpcByteRules::isEucJpSingle(code)));
}

template <class T>
uint32_t putUnits(String& out, const T* units, uint32_t count)
{
    checkInput(units, count);
    CesByteSink sink(out);
    for (uint32_t i = 0; i < count; ++i)
        putCode(sink, CcttUcs2ToJpc::fromUcs2ToEucJp(static_cast<uint32_t>(units[i])));
    return sink.count();
}

template <class Text, class Unit>
uint32_t putUnicode(Text& out, const char* text, uint32_t count, bool scalars)
{
    checkInput(text, count);
    CesSink<Text, Unit> sink(out);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t byte = bytes[i];
        uint32_t unit;
        if (!JpcByteRules::isEucJpLead(byte)) {
            unit = byte;
        } else if (i + 1 == count) {
            sink.put('?');
            break;
        } else if (JpcByteRules::isEucJpTrail(bytes[i + 1])) {
            unit = CcttJpcToUcs2::fromEucJpToUcs2((byte << 8) | bytes[i + 1]);
            ++i;
        } else {
            // A lead byte followed by a non-trail byte gives U+FFFD; the next byte is then read on
            // its own.
            unit = 0xFFFD;
        }
        // For toUcs4 the mask catches D800–DFFF, so a mapped surrogate becomes U+FFFD.
        if (scalars && (unit & 0xFFFFF800) == 0xD800)
            unit = 0xFFFD;
        sink.put(static_cast<Unit>(unit));
    }
    return sink.count();
}

} // namespace

uint32_t CesEucJp::encode(String& out, const xchar_t* codes) const
{
    return encode(out, codes, Xstring::strlen(codes));
}

uint32_t CesEucJp::encode(String& out, const xchar_t* codes, uint32_t count) const
{
    checkInput(codes, count);
    CesByteSink sink(out);
    for (uint32_t i = 0; i < count; ++i)
        putCode(sink, codes[i] <= 0xFFFF ? codes[i] : CcttUcs2ToJpc::EUC_JP_FALLBACK);
    return sink.count();
}

uint32_t CesEucJp::decode(Xstring& out, const char* bytes) const
{
    return decode(out, bytes, String::strlen(bytes));
}

uint32_t CesEucJp::decode(Xstring& out, const char* text, uint32_t count) const
{
    checkInput(text, count);
    CesCodeSink sink(out);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t code = bytes[i];
        // A lead byte with no valid trail is emitted alone as its byte value.
        if (JpcByteRules::isEucJpLead(code) && i + 1 < count && JpcByteRules::isEucJpTrail(bytes[i + 1]))
            code = (code << 8) | bytes[++i];
        sink.put(code);
    }
    return sink.count();
}

uint32_t CesEucJp::fromUcs2(String& out, const wchar_t* units, uint32_t count) const
{
    return putUnits(out, units, count);
}

uint32_t CesEucJp::fromUcs2(String& out, const xchar_t* units, uint32_t count) const
{
    return putUnits(out, units, count);
}

uint32_t CesEucJp::fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const
{
    checkInput(codePoints, count);
    CesByteSink sink(out);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t second;
        // A nonzero second is mapped and written as a unit of its own.
        putCode(sink, CcttUcs2ToJpc::fromUcs2ToEucJp(UnicodeUtil::encodeUtf16(&second, codePoints[i])));
        if (second != 0)
            putCode(sink, CcttUcs2ToJpc::fromUcs2ToEucJp(second));
    }
    return sink.count();
}

uint32_t CesEucJp::toUcs2(Wstring& out, const char* bytes, uint32_t count) const
{
    return putUnicode<Wstring, wchar_t>(out, bytes, count, false);
}

uint32_t CesEucJp::toUcs2(Xstring& out, const char* bytes, uint32_t count) const
{
    return putUnicode<Xstring, xchar_t>(out, bytes, count, false);
}

uint32_t CesEucJp::toUcs4(Xstring& out, const char* bytes, uint32_t count) const
{
    return putUnicode<Xstring, xchar_t>(out, bytes, count, true);
}

smart_ptr<XaTranslator> CesEucJp::getXaTranslator() const { return XaTranslatorAc::getDefault(ccs()); }

} // namespace orrin
