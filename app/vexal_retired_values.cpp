#include "vexal_retired_values.h"

#include <algorithm>

namespace vexal {

namespace {

// Full passes wait at least for this many values, so short lists are only
// trimmed at the head.
constexpr size_t SWEEP_MINIMUM = 64;

} // namespace

int32_t RetiredValues::holders(const orrin::JsonValue& value)
{
    if (value.getType() == orrin::JsonValue::TYPE_OBJECT)
        return value.refObject().refMap().getRefCount();
    if (value.getType() == orrin::JsonValue::TYPE_ARRAY)
        return value.refArray().refValues().getRefCount();
    return 1;
}

void RetiredValues::hold(const orrin::JsonValue& value)
{
    // Other types share no blocks with a unit.
    if (value.getType() == orrin::JsonValue::TYPE_OBJECT || value.getType() == orrin::JsonValue::TYPE_ARRAY)
        values.push_back(value);
    // Units mostly end in the order they were read.
    while (!values.empty() && holders(values.front()) <= 1)
        values.pop_front();
    if (values.size() < std::max(SWEEP_MINIMUM, 2 * sweptSize))
        return;
    values.erase(std::remove_if(values.begin(), values.end(),
                                [](const orrin::JsonValue& kept) { return holders(kept) <= 1; }),
                 values.end());
    sweptSize = values.size();
}

} // namespace vexal
