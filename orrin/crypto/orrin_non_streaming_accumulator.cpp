/*
 * Collects every update into one secure buffer and hands the whole input to process only at
 * finish, for operations that cannot work on pieces. After finish, update and finish raise until
 * init clears the buffer and the finished state. maxInputLength caps the total bytes collected.
 */
#include "orrin_non_streaming_accumulator.h"

#include "orrin_error_codes.h"
#include "orrin_system.h"

namespace orrin {

namespace {

const char* const TOO_LARGE = "Input data length is too large.";

} // namespace

NonStreamingAccumulator::NonStreamingAccumulator() : maxInputLength(0xFFFFFFFFu), finished(false)
{
    input.setSecure(true);
}

NonStreamingAccumulator::~NonStreamingAccumulator() = default;

void NonStreamingAccumulator::init()
{
    input.clear();
    finished = false;
}

void NonStreamingAccumulator::update(const uint8_t* data, uint32_t length)
{
    if (finished) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    }
    // Comparing against the remaining room avoids a sum that could wrap in 32 bits. For example,
    // with a limit of 100 and 90 bytes held, a 20-byte update gives 20 > 10 and raises.
    if (input.length() > maxInputLength || length > maxInputLength - input.length()) {
        ORRIN_RAISE(ErrorCode::TOO_MANY, TOO_LARGE);
    }
    input.append(data, length);
}

Bytes NonStreamingAccumulator::finish()
{
    if (finished) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, NO_MESSAGE);
    }
    // This is checked again because setMaxInputLength may lower the limit after data was added.
    if (input.length() > maxInputLength) {
        ORRIN_RAISE(ErrorCode::TOO_MANY, TOO_LARGE);
    }
    // finished is set before process runs, so a second finish raises even if process raised.
    finished = true;
    return process(input);
}

void NonStreamingAccumulator::setMaxInputLength(uint32_t length)
{
    maxInputLength = length;
}

uint32_t NonStreamingAccumulator::getMaxInputLength()
{
    return maxInputLength;
}

} // namespace orrin
