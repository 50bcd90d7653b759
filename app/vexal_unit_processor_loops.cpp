// Loops, child units and their variables.
#include "vexal_unit_processor.h"

#include "vexal_stop_request.h"

#include "orrin_json_array.h"
#include "orrin_string_util.h"
#include "orrin_system.h"

namespace vexal {

void UnitProcessor::forOperation(const orrin::JsonValue& conditionsValue, const orrin::JsonValue& nameValue,
                                 const orrin::JsonValue& sequence, BodyOperation body)
{
    const orrin::JsonValueL& conditions = conditionsValue.refValues();
    if (conditions.size() > 3)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Too many conditions in the statement.");
    if (conditions.size() < 2)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Too few conditions in the statement.");
    auto condition = conditions.begin();
    const int64_t begin = toInt64FromJval(*condition++);
    const int64_t end = toInt64FromJval(*condition++);
    const int64_t step = condition != conditions.end() ? toInt64FromJval(*condition) : 1;
    const orrin::String name = toStringFromJval(nameValue);

    // A named loop publishes its counter to the unit and, through the base
    // variables, to the child units it starts; both maps get back what
    // they held once the loop has ended.
    orrin::StringParams savedEnvironment = context.environment;
    orrin::StringParams savedVariables = refVariables();
    const bool named = !name.isEmpty();
    int64_t i = begin;
    while (i < end) {
        // A round may write no frame at all, so the stop is looked for here too.
        StopRequest::check();
        if (named) {
            const orrin::String counter = orrin::StringUtil::itoa(i, 10, false);
            context.environment.put(name, counter);
            refVariables().put(name, counter);
        }
        (this->*body)(sequence);
        // A counter that would leave the 64-bit range ends the loop rather
        // than wrapping round to run again from the other end.
        if (__builtin_add_overflow(i, step, &i))
            break;
    }
    if (named) {
        context.environment = savedEnvironment;
        setVariables(savedVariables);
    }
}

void UnitProcessor::forProcessOperation(const orrin::JsonValue& conditions, const orrin::JsonValue& name,
                                        const orrin::JsonValue& units)
{
    orrin::JsonObject process;
    process.put("op", orrin::JsonValue("process"));
    process.put("sequence", units);
    forOperation(conditions, name, orrin::JsonValue(process), static_cast<BodyOperation>(&UnitProcessor::doOperations));
}

void UnitProcessor::endlessLoop(BodyOperation body, const orrin::JsonValue& sequence)
{
    for (;;) {
        // A round may write no frame at all, so the stop is looked for here too.
        StopRequest::check();
        (this->*body)(sequence);
    }
}

void UnitProcessor::processOperation(const orrin::JsonValue& units)
{
    if (units.getType() == orrin::JsonValue::TYPE_ARRAY) {
        for (const orrin::JsonValue& element : units.refValues())
            processOperation(element);
        return;
    }
    if (units.getType() != orrin::JsonValue::TYPE_OBJECT)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "JSON object or array is required for 'process' operation.");

    UnitContext inherited = context.nested();
    // A child paces its responses only by its own controls.
    inherited.responseInterval = 0;
    // Endpoint texts are handed down as written and expanded later against
    // the child's own variables.
    if (inherited.client.isEmpty())
        inherited.client = findEndpointText("client", orrin::String());
    if (inherited.server.isEmpty())
        inherited.server = findEndpointText("server", orrin::String());
    if (inherited.ethSrcText.isEmpty())
        inherited.ethSrcText = findEndpointText("eth.src", orrin::String());
    if (inherited.ethDstText.isEmpty())
        inherited.ethDstText = findEndpointText("eth.dst", orrin::String());
    // The child's errors reach this unit, which says where it starts.
    inherited.scriptName = orrin::String();
    inherited.line = 0;
    UnitProcessor child(inherited, units.refObject());
    child.run();
}

} // namespace vexal
