#ifndef VEXAL_UNITS_PROCESSOR_H
#define VEXAL_UNITS_PROCESSOR_H

#include "vexal_element_lines.h"
#include "vexal_unit_context.h"

#include "orrin_json_array.h"
#include "orrin_json_value.h"
#include "orrin_runnable.h"

namespace vexal {

// Runs a top-level JSON array of a script, element by element, on one
// thread: an object is a unit (after its `default` member, if any, has been
// merged into the variables and gateways of the rest of the list), a nested
// array a nested list run on the spot, a string a comment. Anything else
// raises orrin::ErrorCode::MALFORMED_DATA "Unit must have JSON object or
// array.", after the script's name and the element's line when the context
// names a script. The first error ends the list; with
// UnitContext::FLAG_POOL_TASK it is printed as "ERROR: %s\n" on standard
// error before it passes on (only by the outermost list).
class UnitsProcessor : public orrin::Runnable {
public:
    // What the units inherit, the array (its element list is shared) and
    // the lines on which its elements start.
    UnitsProcessor(const UnitContext& context, const orrin::JsonArray& array, const ElementLines& lines);
    ~UnitsProcessor() override;

    void run() override;

private:
    void runElements();
    // The context of the element at `lines`: nested, with the element's line.
    UnitContext elementContext(const UnitContext& local, const ElementLines& lines) const;

    UnitContext context;
    orrin::JsonValueL units;
    ElementLines lines;
};

} // namespace vexal

#endif
