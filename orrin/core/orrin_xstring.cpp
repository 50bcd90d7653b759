#include "orrin_xstring.h"

#include <cstring>
#include <strings.h>

#include "orrin_std_ccs_converter.h"
#include "orrin_system.h"
#include "orrin_unicode_transcode_writer.h"
#include "orrin_unicode_util.h"

namespace orrin {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;

bool isSurrogate(uint32_t value) { return (value & 0xFFFFF800) == 0xD800; }

bool isUnicodeScheme(CharCoding::CES ces)
{
    switch (ces) {
    case CharCoding::CES::UTF_8:
    case CharCoding::CES::UTF_8N:
    case CharCoding::CES::UTF_16BE:
    case CharCoding::CES::UTF_16LE:
    case CharCoding::CES::UTF_32BE:
    case CharCoding::CES::UTF_32LE:
        return true;
    default:
        return false;
    }
}

bool isJapaneseSet(CharCoding::CCS ccs)
{
    switch (ccs) {
    case CharCoding::CCS::SHIFT_JIS:
    case CharCoding::CCS::MS932:
    case CharCoding::CCS::JIS:
    case CharCoding::CCS::EUC_JP:
        return true;
    default:
        return false;
    }
}

// Appends code points to a String in one scheme, through a small buffer
// that is wiped afterwards when the text is secret.
class SchemeSink {
public:
    SchemeSink(String& out, CharCoding::CES ces) : text(out), scheme(ces), used(0) {}
    ~SchemeSink()
    {
        if (text.isSecure())
            explicit_bzero(piece, sizeof(piece));
    }

    void put(uint32_t codePoint)
    {
        if (isSurrogate(codePoint) || codePoint > 0x10FFFF)
            codePoint = REPLACEMENT;
        if (scheme == CharCoding::CES::US_ASCII)
            piece[used++] = static_cast<uint8_t>(codePoint < 0x80 ? codePoint : '?');
        else
            used += UnicodeTranscodeWriter::encodeCharacter(scheme, piece + used, codePoint);
        if (used > sizeof(piece) - 4)
            drain();
    }

    void drain()
    {
        text.append(reinterpret_cast<const char*>(piece), used);
        used = 0;
    }

private:
    String& text;
    CharCoding::CES scheme;
    uint32_t used;
    uint8_t piece[256];
};

// UTF-16 units (held in 32-bit elements or wchar_t) as code points.
template <typename Unit>
void putUtf16(SchemeSink& sink, const Unit* units, const Unit* end)
{
    while (units < end) {
        uint32_t codePoint;
        units += UnicodeUtil::decodeUtf16(&codePoint, units, end);
        sink.put(codePoint);
    }
}

} // namespace

Xstring& Xstring::operator=(const Xstring& o) noexcept
{
    m.assignShared(o.m);
    set = o.set;
    return *this;
}

Xstring& Xstring::operator=(Xstring&& o) noexcept
{
    m.assignMoved(o.m);
    set = o.set;
    return *this;
}

void Xstring::assign(const xchar_t* p, uint32_t n)
{
    if (p == nullptr && n > 0)
        ORRIN_RAISE(0xAA022, nullptr);
    m.assignUnits(p, n);
}

void Xstring::clear() noexcept { m.clear(); }

void Xstring::reserve(uint32_t n) { m.prepare(n, m.length); }

xchars Xstring::prepareAppend(uint32_t n) { return xchars(m.prepareAppend(n), n); }

void Xstring::fix(uint32_t n)
{
    if (!m.fix(n))
        ORRIN_RAISE(0xAA023, nullptr);
}

void Xstring::append(const xchar_t* p, uint32_t n)
{
    if (n == 0)
        return;
    if (p == nullptr)
        ORRIN_RAISE(0xAA022, nullptr);
    m.appendUnits(p, n);
}

void Xstring::append(xchar_t code) { m.appendUnits(&code, 1); }

String Xstring::encode(CharCoding::CES ces) const
{
    String text;
    if (m.length == 0)
        return text;
    bool toScheme = isUnicodeScheme(ces) || ces == CharCoding::CES::US_ASCII;
    bool fromSet = set == CharCoding::CCS::UCS4 || set == CharCoding::CCS::UCS2 ||
                   set == CharCoding::CCS::US_ASCII || isJapaneseSet(set);
    if (!toScheme || !fromSet)
        ORRIN_RAISEF(0x28011, "Character code set convertion is unavailable. CCS[%u(%s)] -> CES[%u(%s)].",
                     static_cast<uint32_t>(set), CharCoding::getCcsName(set), static_cast<uint32_t>(ces),
                     CharCoding::getCesName(ces));
    text.setSecure(isSecure());
    if (ces == CharCoding::CES::UTF_8)
        text.append(reinterpret_cast<const char*>(CharCoding::BOM_UTF8), 3);
    SchemeSink sink(text, ces);
    const xchar_t* codes = m.data;
    const xchar_t* end = codes + m.length;
    if (set == CharCoding::CCS::UCS2) {
        putUtf16(sink, codes, end);
    } else if (isJapaneseSet(set)) {
        // Japanese codes map to single BMP units, converted a piece at a time.
        StdCcsConverter converter(set, CharCoding::CCS::UCS2);
        wchar_t units[128];
        while (codes < end) {
            uint32_t count = static_cast<uint32_t>(end - codes) < 128 ? static_cast<uint32_t>(end - codes) : 128;
            converter.toUcs2Units(units, codes, count);
            putUtf16(sink, units, units + count);
            codes += count;
        }
        if (isSecure())
            explicit_bzero(units, sizeof(units));
    } else {
        for (; codes < end; ++codes)
            sink.put(*codes);
    }
    sink.drain();
    return text;
}

uint32_t Xstring::strlen(const xchar_t* s)
{
    if (s == nullptr)
        ORRIN_RAISE(0xAA022, nullptr);
    const xchar_t* p = s;
    while (*p != 0)
        ++p;
    return static_cast<uint32_t>(p - s);
}

} // namespace orrin
