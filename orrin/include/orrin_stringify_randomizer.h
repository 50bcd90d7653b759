#ifndef ORRIN_STRINGIFY_RANDOMIZER_H
#define ORRIN_STRINGIFY_RANDOMIZER_H

#include "orrin_randomizer.h"

namespace orrin {

// Random text: turns the bytes of a source randomizer into characters drawn
// uniformly from an alphabet, the byte values whose CharAttr::TBL_ATTRS
// classes meet a mask, in increasing order. Not locked itself: over a shared
// source each of its draws from the source is one call of the source.
class StringifyRandomizer : public Randomizer {
public:
    // An empty source or a mask without any of the bits 0x1FF raises ErrorCode::ARGUMENT_REQUIRED.
    StringifyRandomizer(RandomizerPtr source, uint32_t classMask);

    using Randomizer::generate;
    // Fills the buffer with alphabet characters; a null buffer with a
    // non-zero length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t generate(uint8_t* buffer, uint32_t length) override;

    // The alphabet's size (1 to 256) and characters.
    uint32_t getAlphabetSize() const noexcept { return alphabetSize; }
    const uint8_t* getAlphabet() const noexcept { return alphabet; }

private:
    uint8_t alphabet[256];
    uint32_t alphabetSize;
    RandomizerPtr source;
};

} // namespace orrin

#endif
