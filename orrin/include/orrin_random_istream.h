#ifndef ORRIN_RANDOM_ISTREAM_H
#define ORRIN_RANDOM_ISTREAM_H

#include "orrin_istream.h"
#include "orrin_randomizer.h"

namespace orrin {

// An endless stream of bytes from a randomizer. Skipping draws from the
// randomizer exactly as reading does, so a skip followed by a read yields
// the same bytes as one longer read.
class RandomIstream : public Istream {
public:
    // A null randomizer raises ErrorCode::ARGUMENT_REQUIRED "Randomizer is required.".
    explicit RandomIstream(RandomizerPtr randomizer);

    // Always false.
    bool isEnd() const override;
    // Fills all length bytes; null data with a length raises ErrorCode::ARGUMENT_REQUIRED.
    uint32_t read(uint8_t* data, uint32_t length) override;
    using Istream::read;
    // Draws length bytes in pieces of at most 4096 and drops them.
    uint32_t skip(uint32_t length) override;

private:
    RandomizerPtr randomizer;
};

} // namespace orrin

#endif
