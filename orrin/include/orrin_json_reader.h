#ifndef ORRIN_JSON_READER_H
#define ORRIN_JSON_READER_H

#include <cstdint>
#include <vector>

#include "orrin_char_reader.h"
#include "orrin_json_value.h"
#include "orrin_noncopyable.h"

namespace orrin {

// Reads JSON text from a character reader into the value model, one
// character of look-ahead, nothing skipped before or after a value. The
// grammar's own rules: no white space before a value; literals and numbers
// end wherever their syntax ends (1e5 is the integer 1 followed by "e5", 01
// is 0 followed by "1"); an exponent needs its sign; a string keeps every
// code point but 0 (raw control characters included) and stores escapes as
// the UTF-16 unit they name, lone surrogates included.
//
// Outside text is bounded: containers nest at most MAX_DEPTH deep and a
// number's text is at most MAX_NUMBER_LENGTH characters; beyond either the
// read fails. Reals are converted from their text, correctly rounded and
// independent of the locale; a real that overflows the double fails, one
// that underflows becomes zero.
//
// The read functions return false on malformed text; the characters read
// so far stay consumed. One reader object per thread.
class JsonReader : private noncopyable {
public:
    static constexpr uint32_t MAX_DEPTH = 512;
    static constexpr uint32_t MAX_NUMBER_LENGTH = 16384;

    explicit JsonReader(CharReader& reader);

    // Each reads its syntax into a fresh value and moves it into the
    // target only when complete, so a failure leaves the target unchanged.
    bool readValue(JsonValue& target);
    bool readString(JsonString& target);
    bool readNumber(JsonNumber& target);
    bool readArray(JsonArray& target);
    bool readObject(JsonObject& target);

    // Whether the last failure was the nesting bound rather than the syntax.
    bool isTooDeep() const noexcept { return tooDeep; }

private:
    // next: the character the value starts with, looked at but not read.
    bool readValueAt(JsonValue& target, uint32_t next);
    bool readArrayAt(JsonArray& target);
    bool readObjectAt(JsonObject& target);
    bool readStringUnits(Wstring& target);
    // Checks the code points units[from, to): false for a value beyond
    // U+10FFFF; counts those above U+FFFF, which take two units, in astral.
    bool checkCodes(uint32_t from, uint32_t to);
    // Stores the first `count` entries of `units` into target as UTF-16
    // units, in a block of exactly the string's length.
    void storeUnits(Wstring& target, uint32_t count);
    // The unit named by the escape after a backslash.
    bool readEscape(uint32_t* unit);
    bool readLiteral(const char* rest);
    bool readHexUnit(uint32_t* unit);
    // Passes over white space; returns the character after it, unread.
    uint32_t skipSpace();
    // Passes over white space and reads the character after it.
    uint32_t readAfterSpace();
    // Digits while the next character is one; false beyond the length bound.
    bool takeDigits();
    bool enter();

    CharReader& in;
    uint32_t depth;
    bool tooDeep;
    // Scratch reused across strings and numbers. `units` holds a string's
    // code points and escaped units (its size is its capacity).
    std::vector<uint32_t> units;
    uint32_t astral;
    std::vector<char> text;
};

} // namespace orrin

#endif
