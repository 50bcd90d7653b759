#ifndef ORRIN_XA_TRANSLATOR_H
#define ORRIN_XA_TRANSLATOR_H

#include "orrin_char_coding.h"

namespace orrin {

// Translates between the character codes of a coded character set and
// ASCII, for parsers that look for ASCII syntax in text of any set.
class XaTranslator {
public:
    virtual ~XaTranslator() {}
    virtual CharCoding::CCS ccs() const = 0;
    // The ASCII value of code, or -1 when code is no ASCII character.
    virtual int toAscii(xchar_t code) const = 0;
    // The code of the ASCII character c.
    virtual xchar_t fromAscii(char c) const = 0;
};

} // namespace orrin

#endif
