#ifndef ORRIN_ACCUMULATOR_FILTER_H
#define ORRIN_ACCUMULATOR_FILTER_H

#include "orrin_accumulator.h"
#include "orrin_filter.h"

#include <cstdint>

namespace orrin {

// Presents an Accumulator (a digest, an RSA encryptor) as a filter: every
// update feeds the accumulator and produces nothing; the whole result comes
// out at finish. Every operation raises ErrorCode::ILLEGAL_STATE "Null pointer exception."
// when the accumulator is empty.
class AccumulatorFilter : public Filter {
public:
    explicit AccumulatorFilter(AccumulatorPtr accumulator);

    // Restarts the accumulator; an empty one raises ErrorCode::NOT_FOUND "Accumulator is
    // unavailable.".
    void init() override;
    // Takes the whole input; outUsed is always 0.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                uint32_t* inUsed) override;
    void update(Ostream& out, const uint8_t* in, uint32_t inLen, uint32_t* inUsed) override;
    // Consumes the whole stream in one call; outUsed is 0.
    void update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in) override;
    // The first finish takes the accumulator's result; it is then handed
    // out from the front, true once the last byte is out.
    bool finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override;
    void finish(Ostream& out) override;

private:
    void takeResult();

    AccumulatorPtr accumulator;
    Bytes result;
    bool finished;
};

} // namespace orrin

#endif
