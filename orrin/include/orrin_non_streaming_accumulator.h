#ifndef ORRIN_NON_STREAMING_ACCUMULATOR_H
#define ORRIN_NON_STREAMING_ACCUMULATOR_H

#include "orrin_accumulator.h"
#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// An accumulator for operations that need their whole input at once (one
// RSA block): update() only collects, finish() hands everything to process()
// in one piece. The collected input is bounded by a maximum length and held
// in wiped storage, since it may be a plaintext.
//
// Two states: collecting (after construction and after init()) and finished
// (after a finish() that reached process()). update() and finish() in the
// finished state raise ErrorCode::ILLEGAL_STATE until init().
class NonStreamingAccumulator : public Accumulator, private noncopyable {
public:
    NonStreamingAccumulator();
    ~NonStreamingAccumulator() override;

    using Accumulator::update;

    // Empties the collected input and returns to collecting; the maximum
    // length stays.
    void init() override;

    // Appends the bytes. Raises ErrorCode::ILLEGAL_STATE after finish(),
    // ErrorCode::TOO_MANY "Input data length is too large." when the input
    // would exceed the maximum length (nothing is collected then), and
    // ErrorCode::ARGUMENT_REQUIRED for null data with a non-zero length.
    void update(const uint8_t* data, uint32_t length) override;

    // process() of the collected input. Raises ErrorCode::ILLEGAL_STATE
    // after finish(), and ErrorCode::TOO_MANY "Input data length is too
    // large." when the maximum was lowered below what was collected. The
    // object is finished once process() is called, even when it raises.
    Bytes finish() override;

    // The operation on the whole input.
    virtual Bytes process(const cbytes& input) = 0;

    // The maximum input length in bytes (0xFFFFFFFF until set).
    virtual void setMaxInputLength(uint32_t length);
    virtual uint32_t getMaxInputLength();

private:
    Bytes input;
    uint32_t maxInputLength;
    bool finished;
};

} // namespace orrin

#endif
