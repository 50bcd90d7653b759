/*
 * CharBmp holds a set of byte values in an array of 32-bit words. A set is built from a
 * NUL-terminated string of members, from an inclusive range, or as the union of two sets.
 */
#include "orrin_char_bmp.h"

namespace orrin {

// Constant-initialised, so they are ready before any dynamic initialiser
// of another file reads them.
const CharBmp CharBmp::ALNUMS{0, 0x03FF0000, 0x07FFFFFE, 0x07FFFFFE, 0, 0, 0, 0};
const CharBmp CharBmp::NUMS{0, 0x03FF0000, 0, 0, 0, 0, 0, 0};
const CharBmp CharBmp::FWSP{0x00002600, 0x00000001, 0, 0, 0, 0, 0, 0};

CharBmp::CharBmp(const char* members)
{
    assign(members);
}

CharBmp& CharBmp::assign(const char* members)
{
    // Clears first, so assign replaces the set, while set adds to it.
    clear();
    return set(members);
}

CharBmp& CharBmp::set(const char* members)
{
    if (members != nullptr) {
        // Bytes are read as unsigned char so that values of 128 and above stay positive.
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(members); *p != 0; ++p)
            set(static_cast<uint32_t>(*p));
    }
    return *this;
}

void CharBmp::setRange(uint32_t from, uint32_t to)
{
    // The clamp also keeps the loop finite: with to at the largest uint32_t, ch <= to would never
    // turn false. A from above to adds nothing.
    if (to > 255)
        to = 255;
    for (uint32_t ch = from; ch <= to; ++ch)
        set(ch);
}

void CharBmp::merge(const CharBmp& a, const CharBmp& b)
{
    for (int i = 0; i < 8; ++i)
        map[i] = a.map[i] | b.map[i];
}

void CharBmp::clear()
{
    for (uint32_t& word : map)
        word = 0;
}

} // namespace orrin
