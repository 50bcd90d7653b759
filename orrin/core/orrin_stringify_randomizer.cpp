/*
 * Turns raw random bytes from a source Randomizer into characters drawn uniformly from the byte
 * values whose attribute class matches a mask. The constructor builds that alphabet once. generate
 * fills a caller's buffer: with memset for a one-character alphabet, with two characters per
 * random byte for a sixteen-character one, and otherwise by masking batched bytes and rejecting
 * values past the alphabet.
 */
#include "orrin_stringify_randomizer.h"

#include "orrin_bits_util.h"
#include "orrin_char_attr.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

constexpr uint32_t BATCH = 256;

} // namespace

StringifyRandomizer::StringifyRandomizer(RandomizerPtr sourceRandomizer, uint32_t classMask)
    : alphabet{}, alphabetSize(0), source(sourceRandomizer)
{
    if (source.isNull() || (classMask & CharAttr::ALL_CLASSES) == 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    for (uint32_t c = 0; c < 256; ++c) {
        if ((CharAttr::TBL_ATTRS[c] & classMask) != 0)
            alphabet[alphabetSize++] = static_cast<uint8_t>(c);
    }
}

uint32_t StringifyRandomizer::generate(uint8_t* buffer, uint32_t length)
{
    if (buffer == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    if (length == 0)
        return 0;
    if (alphabetSize == 1) {
        std::memset(buffer, alphabet[0], length);
        return length;
    }
    Randomizer* from = source.get();
    if (alphabetSize == 16) {
        // Half a random byte per character: the random bytes go to the back
        // of the buffer and are consumed ahead of the characters written
        // from the front, two per byte, low four bits first.
        uint32_t half = length / 2;
        // Example: length 5 gives half 2 and drawn 3, so bytes 2 to 4 are random; step i reads
        // byte 2 + i before writing bytes 2i and 2i + 1, and the odd last slot is skipped.
        uint32_t drawn = length - half;
        from->generate(buffer + half, drawn);
        for (uint32_t i = 0; i < drawn; ++i) {
            uint8_t random = buffer[half + i];
            buffer[2 * i] = alphabet[random & 0x0Fu];
            if (2 * i + 1 < length)
                buffer[2 * i + 1] = alphabet[random >> 4];
        }
        return length;
    }
    // Rejection keeps the choice uniform: an alphabet of 62 gives mask 63, and masked values 62
    // and 63 are dropped and another byte is drawn.
    uint32_t mask = BitsUtil::ceilPow2(alphabetSize) - 1;
    uint8_t batch[BATCH];
    uint32_t used = BATCH;
    uint32_t pos = 0;
    while (pos < length) {
        if (used == BATCH) {
            from->generate(batch, BATCH);
            used = 0;
        }
        uint32_t value = batch[used++] & mask;
        if (value < alphabetSize)
            buffer[pos++] = alphabet[value];
    }
    return length;
}

} // namespace orrin
