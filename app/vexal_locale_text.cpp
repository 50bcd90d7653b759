#include "vexal_locale_text.h"

#include "orrin_std_ccs_converter.h"
#include "orrin_wstring.h"
#include "orrin_xstring.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace vexal {

LocaleText::ENCODING LocaleText::getLocaleEncoding()
{
    // A locale object of our own leaves the process locale (and with it
    // every other formatting of the program) alone.
    static const ENCODING encoding = [] {
        locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
        if (locale == static_cast<locale_t>(0))
            return ENCODING_UTF8;
        const ENCODING found = encodingOfCodeset(nl_langinfo_l(CODESET, locale));
        freelocale(locale);
        return found;
    }();
    return encoding;
}

LocaleText::ENCODING LocaleText::encodingOfCodeset(const char* codeset)
{
    if (codeset != nullptr && (strcasecmp(codeset, "EUC-JP") == 0 || strcasecmp(codeset, "EUCJP") == 0))
        return ENCODING_EUC_JP;
    return ENCODING_UTF8;
}

orrin::String LocaleText::fromUtf8(const orrin::String& utf8, ENCODING encoding)
{
    if (encoding != ENCODING_EUC_JP)
        return utf8;
    orrin::Wstring units;
    units.fromUtf8n(utf8.c_str(), utf8.length());
    orrin::Xstring codes(orrin::CharCoding::CCS::EUC_JP);
    orrin::StdCcsConverter::convUcs2ToEucJp(codes, units.c_wstr(), units.length());
    // EUC-JP codes are numbers of one byte (ASCII), two bytes (JIS X 0208
    // and the 0x8E half-width katakana) or three (0x8F, JIS X 0212).
    orrin::String out;
    for (uint32_t i = 0; i < codes.length(); ++i) {
        const orrin::xchar_t code = codes.c_xstr()[i];
        if (code > 0xFFFF)
            out.append(static_cast<char>(code >> 16));
        if (code > 0xFF)
            out.append(static_cast<char>((code >> 8) & 0xFF));
        out.append(static_cast<char>(code & 0xFF));
    }
    return out;
}

} // namespace vexal
