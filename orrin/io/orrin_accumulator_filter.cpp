/*
 * Adapts an accumulator to the filter interface. Each update feeds its input to the accumulator
 * whole and writes nothing. finish asks the accumulator for its result once and then hands that
 * result out over as many finish calls as the output area needs. The result and the finished flag
 * are shared by both finish variants, and init resets both, so init must run before the filter is
 * used again.
 */
#include "orrin_accumulator_filter.h"

#include "orrin_istream.h"
#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_ostream.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

AccumulatorFilter::AccumulatorFilter(AccumulatorPtr accumulatorObject)
    : accumulator(std::move(accumulatorObject)), finished(false)
{
}

void AccumulatorFilter::init()
{
    if (!accumulator) {
        ORRIN_RAISE(ErrorCode::NOT_FOUND, "Accumulator is unavailable.");
    }
    accumulator->init();
    result.clear();
    finished = false;
}

void AccumulatorFilter::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                               uint32_t* inUsed)
{
    checkArea(out, outLen);
    checkArea(in, inLen);
    checkCount(outUsed);
    checkCount(inUsed);
    *outUsed = 0;
    *inUsed = 0;
    // All input is taken at once and none is held back, so inUsed is always inLen here.
    accumulator->update(in, inLen);
    *inUsed = inLen;
}

void AccumulatorFilter::update(Ostream&, const uint8_t* in, uint32_t inLen, uint32_t* inUsed)
{
    checkArea(in, inLen);
    checkCount(inUsed);
    *inUsed = 0;
    accumulator->update(in, inLen);
    *inUsed = inLen;
}

void AccumulatorFilter::update(uint8_t* out, uint32_t outLen, uint32_t* outUsed, Istream& in)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    Accumulator& target = *accumulator;
    LargeFixedBufferPool::ScopedBuffer lease;
    // Reads the stream to its end in this one call; nothing is written, so outUsed stays 0.
    for (;;) {
        uint32_t n = in.readAll(lease.data, lease.size);
        if (n == 0) {
            return;
        }
        target.update(lease.data, n);
    }
}

void AccumulatorFilter::takeResult()
{
    // The flag keeps the accumulator's finish to a single call, even when finish is called
    // repeatedly to drain a small output area.
    if (!finished) {
        result = accumulator->finish();
        finished = true;
    }
}

bool AccumulatorFilter::finish(uint8_t* out, uint32_t outLen, uint32_t* outUsed)
{
    checkArea(out, outLen);
    checkCount(outUsed);
    *outUsed = 0;
    takeResult();
    // Example: a 20-byte result with outLen 8 gives 8, 8 and 4 bytes over three calls; only the
    // third call returns true.
    uint32_t n = result.length() < outLen ? result.length() : outLen;
    if (n != 0) {
        std::memcpy(out, result.data(), n);
        result.erase(0, n);
    }
    *outUsed = n;
    return result.isEmpty();
}

void AccumulatorFilter::finish(Ostream& out)
{
    takeResult();
    out.write(cbytes(result.data(), result.length()));
    result.clear();
}

} // namespace orrin
