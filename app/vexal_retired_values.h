#ifndef VEXAL_RETIRED_VALUES_H
#define VEXAL_RETIRED_VALUES_H

#include "orrin_json_value.h"

#include <cstddef>
#include <deque>

namespace vexal {

// The script values the reading thread handed to pool units, kept by that
// thread until no unit holds them any more and then freed there. A value's
// many small blocks were allocated by the reading thread; freed by the pool
// threads, each of them would go back to the reader's heap under the lock
// the reader takes for every allocation of the next values, and the reader
// sets the pace of a run of short units.
//
// A value still held at the head does not hold the others back for long:
// whenever the list has doubled since the last full pass, every value no
// unit holds is freed. Used by one thread.
class RetiredValues {
public:
    // Keeps a share of the value (an array or object), then frees the kept
    // values no unit holds. The value just handed is still the caller's
    // too, so it stays at least until the next call.
    void hold(const orrin::JsonValue& value);
    // Values kept now.
    size_t size() const noexcept { return values.size(); }

    // How many holders the value's top-level array or object has (1 for
    // other types, which hold no shared blocks).
    static int32_t holders(const orrin::JsonValue& value);

private:
    std::deque<orrin::JsonValue> values;
    // The size after the last full pass.
    size_t sweptSize = 0;
};

} // namespace vexal

#endif
