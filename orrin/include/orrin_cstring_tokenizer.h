#ifndef ORRIN_CSTRING_TOKENIZER_H
#define ORRIN_CSTRING_TOKENIZER_H

#include "orrin_char_bmp.h"
#include "orrin_cstring.h"

#include <cstdint>

namespace orrin {

// A cursor over a text it does not own that reads tokens, unsigned numbers
// and runs of bytes by a delimiter set and a space set. Every set argument
// that is null means the tokenizer's own set. A failed read (-1) leaves the
// cursor where it was.
class CstringTokenizer {
public:
    // Delimiters null: none; spaces null: space and HT.
    CstringTokenizer(const cstring& text, const char* delimiters, const char* spaces);

    bool isEnd() const { return current >= end; }
    // The next byte (0 to 255), advancing; 0 at the end.
    int getChar();
    // Advances over bytes of the set (null: the delimiters).
    CstringTokenizer& skip(const char* set = nullptr);
    CstringTokenizer& skipSpaces();
    // The span up to the first byte of the set (null: the delimiters) or the
    // end; that byte is not consumed.
    cstring readUntil(const char* set = nullptr);

    // Skips spaces and reads a token that ends at a delimiter, a space or the
    // end; spaces after it must lead to a delimiter or the end. Returns the
    // delimiter (left unconsumed), 0 at the end, or -1 when another byte
    // follows the spaces (token {null, 0}).
    int readToken(cstring* token, const char* delimiters = nullptr, const char* spaces = nullptr);
    cstring readToken(const char* delimiters, const char* spaces);

    // Reads an unsigned decimal number (no sign, no spaces, at most
    // 4294967295) that starts here and is followed by a delimiter or the end;
    // returns the delimiter (unconsumed), 0 at the end, or -1.
    int readUint(uint32_t* value, const char* delimiters = nullptr);
    // readUint, then steps over the delimiter it returned.
    int readUintAndSkip(uint32_t* value, const char* delimiters = nullptr);

    // The unread rest of the text.
    cstring getRest() const { return cstring(current, static_cast<uint32_t>(end - current)); }

private:
    const CharBmp& pick(const char* set, const CharBmp& own, CharBmp& scratch) const;

    const char* current;
    const char* end;
    CharBmp delimiters;
    CharBmp spaces;
};

} // namespace orrin

#endif
