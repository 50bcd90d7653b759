#ifndef VEXAL_TESTS_FUZZ_FUZZ_ROUND_TRIP_H
#define VEXAL_TESTS_FUZZ_FUZZ_ROUND_TRIP_H

// The check every ASN.1 structure's fuzz target makes: any input ends in a
// recoverable format error or a clean decode, and what decodes is encoded
// to a fixed point of decode and encode.

#include "orrin_bytes.h"
#include "orrin_cbytes.h"
#include "orrin_exception.h"

#include <cstdlib>

namespace fuzz {

// Runs f; false when it raised a recoverable application error (any other
// exception escapes and ends the run as a finding).
template <class F>
bool calmly(F&& f)
{
    try {
        f();
        return true;
    } catch (const orrin::recoverable_application_error_exception&) {
        return false;
    }
}

// Decodes the input as a T; when that works and the result encodes, the
// encoding must decode and encode to itself, else the run aborts.
template <class T>
void roundTrip(const orrin::cbytes& input)
{
    T first;
    if (!calmly([&] { first.fromBer(input); }))
        return;
    orrin::Bytes der;
    if (!calmly([&] { der = first.toDer(); }))
        return;
    T second;
    orrin::Bytes again;
    if (!calmly([&] {
            second.fromBer(der);
            again = second.toDer();
        }) ||
        again != der)
        std::abort();
}

} // namespace fuzz

#endif
