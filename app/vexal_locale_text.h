#ifndef VEXAL_LOCALE_TEXT_H
#define VEXAL_LOCALE_TEXT_H

#include "orrin_string.h"

namespace vexal {

// Script text (UTF-8) as the user's terminal expects it: in the character
// encoding of the locale that the environment selects (LC_ALL, LC_CTYPE,
// LANG). A UTF-8 locale, and any locale whose encoding the program has no
// converter for, gets the text unchanged; an EUC-JP locale gets it in
// EUC-JP, with a full-width question mark for what EUC-JP cannot show.
class LocaleText {
public:
    enum ENCODING { ENCODING_UTF8 = 0, ENCODING_EUC_JP = 1 };

    // The encoding of the environment's locale, looked up once per process.
    static ENCODING getLocaleEncoding();
    // The encoding a locale codeset name (as nl_langinfo gives it) maps to.
    static ENCODING encodingOfCodeset(const char* codeset);
    // The UTF-8 text in the given encoding.
    static orrin::String fromUtf8(const orrin::String& utf8, ENCODING encoding);

    LocaleText() = delete;
};

} // namespace vexal

#endif
