/*
 * Maps between text and bytes one to one, with no multi-byte forms: each code becomes one byte and
 * each byte becomes one code. Encoding keeps a value that is at or below a limit and writes '?'
 * for any other; decoding widens each byte as unsigned.
 */
#include "orrin_ces_us_ascii.h"

#include "orrin_ces_sink.h"
#include "orrin_system.h"
#include "orrin_xa_translator_ac.h"

namespace orrin {

namespace {

void checkInput(const void* p, uint32_t count)
{
    if (p == nullptr && count != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// One byte per value: values up to limit as they are, others '?'.
template <class T>
uint32_t putBytes(String& out, const T* values, uint32_t count, uint32_t limit)
{
    checkInput(values, count);
    CesByteSink sink(out);
    // Output is exactly one byte per value, so room is taken once; with a null pointer and count 0
    // nothing is written.
    uint8_t* p = sink.room(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t value = static_cast<uint32_t>(values[i]);
        // With limit 0x7F, 0x41 stays 'A' and 0xE9 becomes '?'.
        p[i] = static_cast<uint8_t>(value <= limit ? value : '?');
    }
    sink.advance(count);
    return sink.count();
}

template <class Text, class Unit>
uint32_t putCodes(Text& out, const char* bytes, uint32_t count)
{
    checkInput(bytes, count);
    CesSink<Text, Unit> sink(out);
    Unit* p = sink.room(count);
    // The uint8_t cast turns bytes 0x80 to 0xFF into codes 0x80 to 0xFF rather than sign-extended
    // values.
    for (uint32_t i = 0; i < count; ++i)
        p[i] = static_cast<Unit>(static_cast<uint8_t>(bytes[i]));
    sink.advance(count);
    return sink.count();
}

} // namespace

uint32_t CesUsAscii::encode(String& out, const xchar_t* codes) const
{
    return encode(out, codes, Xstring::strlen(codes));
}

uint32_t CesUsAscii::encode(String& out, const xchar_t* codes, uint32_t count) const
{
    // encode lets values up to 0xFF through, while fromUcs2 and fromUcs4 stop at 0x7F.
    return putBytes(out, codes, count, 0xFF);
}

uint32_t CesUsAscii::decode(Xstring& out, const char* bytes) const
{
    return decode(out, bytes, String::strlen(bytes));
}

uint32_t CesUsAscii::decode(Xstring& out, const char* bytes, uint32_t count) const
{
    return putCodes<Xstring, xchar_t>(out, bytes, count);
}

uint32_t CesUsAscii::fromUcs2(String& out, const wchar_t* units, uint32_t count) const
{
    return putBytes(out, units, count, 0x7F);
}

uint32_t CesUsAscii::fromUcs2(String& out, const xchar_t* units, uint32_t count) const
{
    return putBytes(out, units, count, 0x7F);
}

uint32_t CesUsAscii::fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const
{
    return putBytes(out, codePoints, count, 0x7F);
}

uint32_t CesUsAscii::toUcs2(Wstring& out, const char* bytes, uint32_t count) const
{
    return putCodes<Wstring, wchar_t>(out, bytes, count);
}

uint32_t CesUsAscii::toUcs2(Xstring& out, const char* bytes, uint32_t count) const
{
    return putCodes<Xstring, xchar_t>(out, bytes, count);
}

uint32_t CesUsAscii::toUcs4(Xstring& out, const char* bytes, uint32_t count) const
{
    return putCodes<Xstring, xchar_t>(out, bytes, count);
}

smart_ptr<XaTranslator> CesUsAscii::getXaTranslator() const { return XaTranslatorAc::getDefault(ccs()); }

} // namespace orrin
