/*
 * Convenience entry points over an accumulator's init, update and finish cycle: each
 * computeToBytes calls init, feeds one buffer with update and returns finish's bytes, and compute
 * writes those bytes to an Ostream or assigns them to a Bytes.
 */
#include "orrin_accumulator.h"

#include "orrin_ostream.h"
#include "orrin_system.h"

namespace orrin {

Accumulator::~Accumulator() = default;

void Accumulator::update(const cbytes& data)
{
    update(data.data, data.length);
}

Bytes Accumulator::computeToBytes(const uint8_t* data, uint32_t length)
{
    // A null pointer with a non-zero length raises before init runs, so the current state is
    // untouched; null with length 0 is taken as empty input.
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    init();
    update(data, length);
    return finish();
}

Bytes Accumulator::computeToBytes(const cbytes& data)
{
    return computeToBytes(data.data, data.length);
}

Bytes Accumulator::computeToBytes(const Bytes& data)
{
    return computeToBytes(data.data(), data.length());
}

void Accumulator::compute(Ostream& out, const uint8_t* data, uint32_t length)
{
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    Bytes result = computeToBytes(data, length);
    out.write(cbytes(result.data(), result.length()));
}

void Accumulator::compute(Ostream& out, const cbytes& data)
{
    compute(out, data.data, data.length);
}

void Accumulator::compute(const cbytes& data, Bytes& out)
{
    out = computeToBytes(data);
}

} // namespace orrin
