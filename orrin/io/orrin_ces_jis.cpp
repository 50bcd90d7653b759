#include "orrin_ces_jis.h"

#include "orrin_cctt_jpc_to_ucs2.h"
#include "orrin_cctt_ucs2_to_jpc.h"
#include "orrin_ces_sink.h"
#include "orrin_system.h"
#include "orrin_unicode_util.h"
#include "orrin_xa_translator_ac.h"

namespace orrin {

const CesJis::Info CesJis::INFOS[10] = {
    {1, 1, {0x0E}},                               // SO: half-width katakana
    {0, 1, {0x0F}},                               // SI: back to single bytes
    {2, 6, {0x1B, 0x26, 0x40, 0x1B, 0x24, 0x42}}, // JIS X 0208-1990
    {2, 4, {0x1B, 0x24, 0x28, 0x44}},             // JIS X 0212
    {2, 3, {0x1B, 0x24, 0x40}},                   // JIS C 6226-1978
    {2, 3, {0x1B, 0x24, 0x42}},                   // JIS X 0208-1983
    {1, 3, {0x1B, 0x28, 0x49}},                   // JIS X 0201 katakana
    {0, 3, {0x1B, 0x28, 0x42}},                   // ASCII
    {0, 3, {0x1B, 0x28, 0x4A}},                   // JIS X 0201 Roman
    {0, 0, {0}},                                  // end of table
};

namespace {

constexpr uint8_t ESC = 0x1B;
constexpr uint8_t SO = 0x0E;
constexpr uint8_t SI = 0x0F;

void checkInput(const void* p, uint32_t count)
{
    if (p == nullptr && count != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
}

// Lays JIS codes down with the shifts they need.
class JisEncoder {
public:
    explicit JisEncoder(String& out) : sink(out) {}

    void put(uint32_t code)
    {
        const bool katakana = code >= 0xA1 && code <= 0xDF;
        if (!katakana && ((code > 0x7F && code <= 0xFF) || code > 0xFFFF))
            code = CcttUcs2ToJpc::JIS_FALLBACK;
        uint8_t* p = sink.room(8);
        uint32_t n = 0;
        if (katakana) {
            if (mode == 2)
                n += putAscii(p + n);
            if (mode != 1)
                p[n++] = SO;
            p[n++] = static_cast<uint8_t>(code - 0x80);
            mode = 1;
        } else if (code > 0xFF) {
            if (mode == 1)
                p[n++] = SI;
            if (mode != 2) {
                p[n++] = ESC;
                p[n++] = '$';
                p[n++] = 'B';
            }
            p[n++] = static_cast<uint8_t>(code >> 8);
            p[n++] = static_cast<uint8_t>(code);
            mode = 2;
        } else {
            if (mode == 1)
                p[n++] = SI;
            else if (mode == 2)
                n += putAscii(p + n);
            p[n++] = static_cast<uint8_t>(code);
            mode = 0;
        }
        sink.advance(n);
    }

    // The text ends in ASCII with nothing shifted out: SI after katakana
    // (the ASCII designation is still in force), ESC ( B after JIS X 0208.
    uint32_t finish()
    {
        if (mode == 1)
            sink.put(SI);
        else if (mode == 2)
            sink.advance(putAscii(sink.room(3)));
        mode = 0;
        return sink.count();
    }

private:
    static uint32_t putAscii(uint8_t* p)
    {
        p[0] = ESC;
        p[1] = '(';
        p[2] = 'B';
        return 3;
    }

    CesByteSink sink;
    int mode = 0;
};

template <class T>
uint32_t putUnits(String& out, const T* units, uint32_t count)
{
    checkInput(units, count);
    JisEncoder encoder(out);
    for (uint32_t i = 0; i < count; ++i)
        encoder.put(CcttUcs2ToJpc::fromUcs2ToJis(static_cast<uint32_t>(units[i])));
    return encoder.finish();
}

const CesJis::Info* findSequence(const uint8_t* bytes, uint32_t left)
{
    const CesJis::Info* info = CesJis::INFOS;
    for (; info->length != 0; ++info) {
        const uint32_t length = static_cast<uint32_t>(info->length);
        if (length > left)
            continue;
        uint32_t k = 0;
        while (k < length && bytes[k] == info->sequence[k])
            ++k;
        if (k == length)
            break;
    }
    return info;
}

bool isGraphic(uint32_t byte) { return byte >= 0x21 && byte <= 0x7E; }

// Calls put(code, isJis) for every code of the bytes. isJis is false for a
// code no JIS character has: a byte with bit 7 set, which 7-bit text never
// holds, and a byte the katakana shift moves past the katakana (0x60-0x7E).
// decode hands such a code on as read; the conversions to Unicode make it
// U+FFFD, since the Shift_JIS arithmetic would turn it into some kanji.
template <class Put>
void decodeJis(const char* text, uint32_t count, Put put)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t mode = 0;
    uint32_t i = 0;
    while (i < count) {
        const uint8_t byte = bytes[i];
        if (byte == ESC || byte == SO || byte == SI) {
            const CesJis::Info* info = findSequence(bytes + i, count - i);
            if (info->length != 0) {
                mode = info->mode;
                i += static_cast<uint32_t>(info->length);
            } else {
                ++i;
            }
            continue;
        }
        uint32_t code = byte;
        ++i;
        // The shift moves only graphic bytes: a line end stays a line end.
        if (mode == 1 && isGraphic(byte)) {
            code |= 0x80;
        } else if (mode == 2 && isGraphic(byte) && i < count && isGraphic(bytes[i])) {
            code = (code << 8) | bytes[i];
            ++i;
        }
        if (code != 0)
            put(code, byte < 0x80 && (code < 0xE0 || code > 0xFF));
    }
}

uint32_t unitOf(uint32_t code, bool isJis) { return isJis ? CcttJpcToUcs2::fromJisToUcs2(code) : 0xFFFD; }

template <class Text, class Unit>
uint32_t putUnicode(Text& out, const char* bytes, uint32_t count)
{
    checkInput(bytes, count);
    CesSink<Text, Unit> sink(out);
    decodeJis(bytes, count, [&sink](uint32_t code, bool isJis) { sink.put(static_cast<Unit>(unitOf(code, isJis))); });
    return sink.count();
}

} // namespace

uint32_t CesJis::encode(String& out, const xchar_t* codes) const
{
    return encode(out, codes, Xstring::strlen(codes));
}

uint32_t CesJis::encode(String& out, const xchar_t* codes, uint32_t count) const
{
    checkInput(codes, count);
    JisEncoder encoder(out);
    for (uint32_t i = 0; i < count; ++i)
        encoder.put(codes[i]);
    return encoder.finish();
}

uint32_t CesJis::decode(Xstring& out, const char* bytes) const
{
    return decode(out, bytes, String::strlen(bytes));
}

uint32_t CesJis::decode(Xstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    CesCodeSink sink(out);
    decodeJis(bytes, count, [&sink](uint32_t code, bool) { sink.put(code); });
    return sink.count();
}

uint32_t CesJis::fromUcs2(String& out, const wchar_t* units, uint32_t count) const
{
    return putUnits(out, units, count);
}

uint32_t CesJis::fromUcs2(String& out, const xchar_t* units, uint32_t count) const
{
    return putUnits(out, units, count);
}

uint32_t CesJis::fromUcs4(String& out, const xchar_t* codePoints, uint32_t count) const
{
    checkInput(codePoints, count);
    JisEncoder encoder(out);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t second;
        encoder.put(CcttUcs2ToJpc::fromUcs2ToJis(UnicodeUtil::encodeUtf16(&second, codePoints[i])));
        if (second != 0)
            encoder.put(CcttUcs2ToJpc::fromUcs2ToJis(second));
    }
    return encoder.finish();
}

uint32_t CesJis::toUcs2(Wstring& out, const char* bytes, uint32_t count) const
{
    return putUnicode<Wstring, wchar_t>(out, bytes, count);
}

uint32_t CesJis::toUcs2(Xstring& out, const char* bytes, uint32_t count) const
{
    return putUnicode<Xstring, xchar_t>(out, bytes, count);
}

uint32_t CesJis::toUcs4(Xstring& out, const char* bytes, uint32_t count) const
{
    checkInput(bytes, count);
    CesCodeSink sink(out);
    // Units are paired; an unpaired surrogate is U+FFFD and the unit after
    // it is looked at afresh.
    uint32_t high = 0;
    decodeJis(bytes, count, [&sink, &high](uint32_t code, bool isJis) {
        const uint32_t unit = unitOf(code, isJis);
        if (high != 0) {
            const uint32_t pending = high;
            high = 0;
            if ((unit & 0xFC00) == 0xDC00) {
                sink.put(UnicodeUtil::combineSurrogates(pending, unit));
                return;
            }
            sink.put(0xFFFD);
        }
        if (UnicodeUtil::isHighSurrogate(unit) && unit <= 0xFFFF)
            high = unit;
        else
            sink.put((unit & 0xFFFFF800) == 0xD800 ? 0xFFFD : unit);
    });
    if (high != 0)
        sink.put(0xFFFD);
    return sink.count();
}

smart_ptr<XaTranslator> CesJis::getXaTranslator() const { return XaTranslatorAc::getDefault(ccs()); }

} // namespace orrin
