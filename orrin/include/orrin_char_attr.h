#ifndef ORRIN_CHAR_ATTR_H
#define ORRIN_CHAR_ATTR_H

#include <cstdint>

namespace orrin {

// Character classes of the 256 byte values as bits of a 16-bit attribute, so
// that a mask can select any combination of classes (the alphabets of the
// random text generators). Bits 9 to 15 are never set.
class CharAttr {
public:
    static constexpr uint16_t UPPER = 0x1;     // A to Z
    static constexpr uint16_t LOWER = 0x2;     // a to z
    static constexpr uint16_t DIGIT = 0x4;     // 0 to 9
    static constexpr uint16_t XDIGIT = 0x8;    // 0 to 9, A to F, a to f
    static constexpr uint16_t CONTROL = 0x10;  // 0x00 to 0x1F and 0x7F
    static constexpr uint16_t SPACE = 0x20;    // 0x09 to 0x0D and 0x20
    static constexpr uint16_t PUNCT = 0x40;    // printable ASCII, neither letter, digit nor space
    static constexpr uint16_t LF_FF = 0x80;    // 0x0A and 0x0C
    static constexpr uint16_t C1 = 0x100;      // 0x80 to 0x9F
    static constexpr uint16_t ALL_CLASSES = 0x1FF;

    // Entry i holds the class bits of byte value i.
    static const uint16_t TBL_ATTRS[256];
};

} // namespace orrin

#endif
