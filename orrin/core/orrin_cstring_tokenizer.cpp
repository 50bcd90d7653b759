/*
 * Walks a cstring span with a cursor, splitting it into tokens and unsigned numbers at byte sets
 * held as CharBmp bitmaps. The constructor keeps default delimiter and space sets: an empty
 * delimiter set and space plus tab when none are given. Each read may pass its own set, which pick
 * builds into a stack bitmap for that call only. The token and number reads move the cursor only
 * on success, and they return the stop byte they rest on, 0 at the end, or -1 on failure.
 */
#include "orrin_cstring_tokenizer.h"

namespace orrin {

namespace {

uint32_t byteAt(const char* p)
{
    return static_cast<unsigned char>(*p);
}

} // namespace

CstringTokenizer::CstringTokenizer(const cstring& text, const char* delimiterSet, const char* spaceSet)
    : current(text.data), end(text.data == nullptr ? text.data : text.data + text.length),
      delimiters(delimiterSet != nullptr ? delimiterSet : ""), spaces(spaceSet != nullptr ? spaceSet : " \t")
{
}

// Returns the stored bitmap for a null set; otherwise it fills scratch, whose lifetime, and so
// that of the returned reference, is the caller's.
const CharBmp& CstringTokenizer::pick(const char* set, const CharBmp& own, CharBmp& scratch) const
{
    if (set == nullptr)
        return own;
    scratch.assign(set);
    return scratch;
}

int CstringTokenizer::getChar()
{
    // The end of the text reads as 0.
    if (current >= end)
        return 0;
    return static_cast<int>(byteAt(current++));
}

CstringTokenizer& CstringTokenizer::skip(const char* set)
{
    CharBmp scratch;
    const CharBmp& members = pick(set, delimiters, scratch);
    while (current < end && members.check(byteAt(current)))
        ++current;
    return *this;
}

CstringTokenizer& CstringTokenizer::skipSpaces()
{
    while (current < end && spaces.check(byteAt(current)))
        ++current;
    return *this;
}

cstring CstringTokenizer::readUntil(const char* set)
{
    CharBmp scratch;
    const CharBmp& members = pick(set, delimiters, scratch);
    const char* start = current;
    while (current < end && !members.check(byteAt(current)))
        ++current;
    return cstring(start, static_cast<uint32_t>(current - start));
}

// Skips blanks, takes the run up to a stop or blank byte, skips trailing blanks, and then requires
// a stop byte or the end. On failure it clears token, leaves the cursor and returns -1. Example:
// with delimiters "," the text " ab , c" yields "ab" and returns ','; the text "a b," fails at
// 'b'.
int CstringTokenizer::readToken(cstring* token, const char* delimiterSet, const char* spaceSet)
{
    CharBmp delimiterScratch;
    CharBmp spaceScratch;
    const CharBmp& stops = pick(delimiterSet, delimiters, delimiterScratch);
    const CharBmp& blanks = pick(spaceSet, spaces, spaceScratch);
    const char* p = current;
    while (p < end && blanks.check(byteAt(p)))
        ++p;
    const char* start = p;
    while (p < end && !stops.check(byteAt(p)) && !blanks.check(byteAt(p)))
        ++p;
    const char* tokenEnd = p;
    while (p < end && blanks.check(byteAt(p)))
        ++p;
    if (p < end && !stops.check(byteAt(p))) {
        if (token != nullptr)
            *token = cstring();
        return -1;
    }
    // The cursor stops on the stop byte and does not pass it, so the caller sees which delimiter
    // ended the token.
    current = p;
    if (token != nullptr)
        *token = cstring(start, static_cast<uint32_t>(tokenEnd - start));
    return p < end ? static_cast<int>(byteAt(p)) : 0;
}

cstring CstringTokenizer::readToken(const char* delimiterSet, const char* spaceSet)
{
    cstring token;
    readToken(&token, delimiterSet, spaceSet);
    return token;
}

// Takes at least one decimal digit without skipping blanks, and the next byte must be a stop byte
// or the end. A 64-bit accumulator catches overflow one digit at a time; for example, "4294967296"
// fails on its last digit.
int CstringTokenizer::readUint(uint32_t* value, const char* delimiterSet)
{
    CharBmp scratch;
    const CharBmp& stops = pick(delimiterSet, delimiters, scratch);
    const char* p = current;
    uint64_t number = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        number = number * 10 + static_cast<uint64_t>(*p - '0');
        if (number > 0xFFFFFFFFull)
            return -1;
        ++p;
    }
    if (p == current || (p < end && !stops.check(byteAt(p))))
        return -1;
    if (value != nullptr)
        *value = static_cast<uint32_t>(number);
    current = p;
    return p < end ? static_cast<int>(byteAt(p)) : 0;
}

// Steps over the returned stop byte so that the next read starts after it; at the end (0) or on
// failure (-1) the cursor stays where it is.
int CstringTokenizer::readUintAndSkip(uint32_t* value, const char* delimiterSet)
{
    int result = readUint(value, delimiterSet);
    if (result > 0)
        ++current;
    return result;
}

} // namespace orrin
