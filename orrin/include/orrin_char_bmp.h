#ifndef ORRIN_CHAR_BMP_H
#define ORRIN_CHAR_BMP_H

#include <cstdint>

namespace orrin {

// A set of byte values held as a 256-bit map: value v is a member when bit
// (v mod 32) of word (v / 32) is set. Values above 255 are never members.
// The default constructor leaves the words unset; fill the set before use.
class CharBmp {
public:
    static const CharBmp ALNUMS; // 0-9, A-Z, a-z
    static const CharBmp NUMS;   // 0-9
    static const CharBmp FWSP;   // HT, LF, CR, space

    CharBmp() = default;
    // The set of the bytes of a zero-terminated text (null or empty: empty set).
    explicit CharBmp(const char* members);
    // The set given by its eight words (constant initialisation of tables).
    constexpr CharBmp(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4, uint32_t w5, uint32_t w6,
                      uint32_t w7)
        : map{w0, w1, w2, w3, w4, w5, w6, w7}
    {
    }

    // Clears the set, then adds the bytes of the text.
    CharBmp& assign(const char* members);
    // Adds the bytes of the text.
    CharBmp& set(const char* members);
    // Adds one byte value, taken modulo 256.
    void set(uint32_t ch) { map[(ch & 0xFF) >> 5] |= 1u << (ch & 31); }
    // Adds every value from..to inclusive; nothing when to < from.
    void setRange(uint32_t from, uint32_t to);
    // Stores the union of a and b.
    void merge(const CharBmp& a, const CharBmp& b);
    void clear();

    static bool check(const uint32_t* words, uint32_t ch)
    {
        return ch <= 255 && (words[ch >> 5] & (1u << (ch & 31))) != 0;
    }
    // The complement: true above 255 and for values outside the set.
    static bool checkv(const uint32_t* words, uint32_t ch) { return !check(words, ch); }
    bool check(uint32_t ch) const { return check(map, ch); }
    bool checkv(uint32_t ch) const { return checkv(map, ch); }
    const uint32_t* words() const { return map; }

private:
    uint32_t map[8];
};

} // namespace orrin

#endif
