#include "vexal_units_processor.h"

#include "vexal_stop_request.h"
#include "vexal_unit_processor.h"
#include "vexal_utils.h"

#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_system.h"

#include <exception>

namespace vexal {

UnitsProcessor::UnitsProcessor(const UnitContext& context, const orrin::JsonArray& array, const ElementLines& lines)
    : context(context), units(array.refValues()), lines(lines)
{
}

UnitsProcessor::~UnitsProcessor() {}

void UnitsProcessor::run()
{
    try {
        runElements();
    } catch (const orrin::recoverable_application_cancel_exception&) {
        // A stop on request is no error of the list.
        throw;
    } catch (const std::exception& e) {
        if ((context.flags & UnitContext::FLAG_POOL_TASK) != 0)
            orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
        throw;
    }
}

UnitContext UnitsProcessor::elementContext(const UnitContext& local, const ElementLines& element) const
{
    UnitContext inner = local.nested();
    inner.line = element.line;
    return inner;
}

void UnitsProcessor::runElements()
{
    // A `default` affects the rest of this list only, so the list works on
    // a copy of what it was given.
    UnitContext local = context;
    size_t index = 0;
    for (const orrin::JsonValue& element : units) {
        StopRequest::check();
        const ElementLines place = lines.element(index++);
        switch (element.getType()) {
        case orrin::JsonValue::TYPE_ARRAY: {
            UnitsProcessor nested(elementContext(local, place), element.refArray(), place);
            nested.run();
            break;
        }
        case orrin::JsonValue::TYPE_OBJECT: {
            const orrin::JsonObject& object = element.refObject();
            if (const orrin::JsonObject* defaults = object.findObject("default")) {
                Utils::mergeEnvironment(local.environment, *defaults, local.environment, true);
                Utils::readGateways(local.gateways, defaults->findObject("config"));
            }
            UnitProcessor unit(elementContext(local, place), object);
            unit.run();
            break;
        }
        case orrin::JsonValue::TYPE_STRING:
            break;
        default:
            Utils::raiseAt(local.scriptName, place.line, orrin::ErrorCode::MALFORMED_DATA,
                           "Unit must have JSON object or array.");
        }
    }
}

} // namespace vexal
