#include "orrin_atoi_handler.h"

namespace orrin {

namespace {

using Attribute = AtoiHandler::Attribute;
using State32 = AtoiHandler::State32;
using State64 = AtoiHandler::State64;

template <typename S>
bool signedInit(S* state, const Attribute* attribute, uint32_t digit)
{
    state->flags = attribute->sign == '-' ? AtoiHandler::NEGATIVE : 0;
    state->value = digit;
    return true;
}

// A '-' sign is out of an unsigned range; the state stays zero.
template <typename S>
bool unsignedInit(S* state, const Attribute* attribute, uint32_t digit)
{
    if (attribute->sign == '-')
        return false;
    state->flags = 0;
    state->value = digit;
    return true;
}

// value * base + digit, or all ones with the range error when it does not
// fit the value's width (checked without wrapping first).
template <typename S>
bool addDigit(S* state, const Attribute* attribute, uint32_t digit)
{
    if ((state->flags & AtoiHandler::RANGE_ERROR) != 0)
        return false;
    decltype(state->value) product;
    decltype(state->value) sum;
    if (__builtin_mul_overflow(state->value, attribute->base, &product) ||
        __builtin_add_overflow(product, digit, &sum)) {
        state->value = ~decltype(state->value)(0);
        state->flags |= AtoiHandler::RANGE_ERROR;
        return false;
    }
    state->value = sum;
    return true;
}

// Turns the magnitude into the two's complement bits of the signed value,
// clamping to the limits with the range error.
template <typename S>
bool signedFinish(S* state)
{
    using V = decltype(state->value);
    const V minMagnitude = V(1) << (sizeof(V) * 8 - 1);
    if ((state->flags & AtoiHandler::NEGATIVE) != 0) {
        if (state->value <= minMagnitude) {
            state->value = V(0) - state->value;
        } else {
            state->value = minMagnitude;
            state->flags |= AtoiHandler::RANGE_ERROR;
        }
    } else if (state->value > minMagnitude - 1) {
        state->value = minMagnitude - 1;
        state->flags |= AtoiHandler::RANGE_ERROR;
    }
    return (state->flags & AtoiHandler::RANGE_ERROR) == 0;
}

template <typename S>
bool unsignedFinish(S* state)
{
    return (state->flags & AtoiHandler::RANGE_ERROR) == 0;
}

} // namespace

const AtoiHandler::Funcs<State32> PrimitiveAtoiHandler::IntFuncs = {signedInit<State32>, addDigit<State32>,
                                                                   signedFinish<State32>};
const AtoiHandler::Funcs<State32> PrimitiveAtoiHandler::UintFuncs = {unsignedInit<State32>, addDigit<State32>,
                                                                    unsignedFinish<State32>};
const AtoiHandler::Funcs<State64> PrimitiveAtoiHandler::Int64Funcs = {signedInit<State64>, addDigit<State64>,
                                                                     signedFinish<State64>};
const AtoiHandler::Funcs<State64> PrimitiveAtoiHandler::Uint64Funcs = {unsignedInit<State64>, addDigit<State64>,
                                                                      unsignedFinish<State64>};

} // namespace orrin
