// Loops, child units and their variables.
#include "vexal_unit_processor.h"

#include "vexal_stop_request.h"

#include "orrin_json_array.h"
#include "orrin_string_util.h"
#include "orrin_system.h"

namespace vexal {

namespace {

[[noreturn]] void raiseInvalidArgs(UnitProcessor::OPERATION op)
{
    ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", UnitProcessor::toOperationName(op));
}

} // namespace

void UnitProcessor::forOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args, BodyOperation body)
{
    if (argc != 3)
        raiseInvalidArgs(op);
    const orrin::JsonValueL& conditions = args[0]->refValues();
    if (conditions.size() > 3)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Too many conditions in the statement.");
    if (conditions.size() < 2)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Too few conditions in the statement.");
    auto condition = conditions.begin();
    const int64_t begin = toInt64FromJval(*condition++);
    const int64_t end = toInt64FromJval(*condition++);
    const int64_t step = condition != conditions.end() ? toInt64FromJval(*condition) : 1;
    const orrin::String name = toStringFromJval(*args[1]);
    const orrin::JsonValue& sequence = *args[2];

    // A named loop publishes its counter to the unit and, through the base
    // variables, to the child units it starts; both maps get back what
    // they held once the loop has ended.
    orrin::StringParams savedEnvironment = environment;
    orrin::StringParams savedVariables = refVariables();
    const bool named = !name.isEmpty();
    int64_t i = begin;
    while (i < end) {
        // A round may write no frame at all, so the stop is looked for here too.
        StopRequest::check();
        if (named) {
            const orrin::String counter = orrin::StringUtil::itoa(i, 10, false);
            environment.put(name, counter);
            refVariables().put(name, counter);
        }
        (this->*body)(sequence);
        // A counter that would leave the 64-bit range ends the loop rather
        // than wrapping round to run again from the other end.
        if (__builtin_add_overflow(i, step, &i))
            break;
    }
    if (named) {
        environment = savedEnvironment;
        setVariables(savedVariables);
    }
}

void UnitProcessor::loopOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    if (op == OP_FOR_PROCESS) {
        if (argc != 3)
            raiseInvalidArgs(op);
        orrin::JsonObject process;
        process.put("op", orrin::JsonValue("process"));
        process.put("sequence", *args[2]);
        const orrin::JsonValue body(process);
        const orrin::JsonValue* forArgs[3] = {args[0], args[1], &body};
        forOperation(op, 3, forArgs, static_cast<BodyOperation>(&UnitProcessor::doOperations));
        return;
    }
    if (argc != 1)
        raiseInvalidArgs(op);
    const orrin::JsonValue& body = *args[0];
    for (;;) {
        StopRequest::check();
        switch (op) {
        case OP_LOOP:
            doOperations(body);
            break;
        case OP_LOOP_SESSION:
            doSessionOperations(body);
            break;
        default:
            processOperation(body);
            break;
        }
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

    UnitProcessor child;
    child.setFlags(flags & ~FLAG_POOL_TASK);
    child.setEnvironment(environment);
    child.setSyslogClient(syslogClient);
    child.setGateways(gateways);
    child.setEtherWriter(etherWriter);
    child.setDefaultEthSrc(defaultEthSrc);
    child.setDefaultEthDst(defaultEthDst);
    // Endpoint texts are handed down as written and expanded later against
    // the child's own variables.
    child.defaultClient = !defaultClient.isEmpty() ? defaultClient : findEndpointText("client", orrin::String());
    child.defaultServer = !defaultServer.isEmpty() ? defaultServer : findEndpointText("server", orrin::String());
    child.defaultEthSrcText =
        !defaultEthSrcText.isEmpty() ? defaultEthSrcText : findEndpointText("eth.src", orrin::String());
    child.defaultEthDstText =
        !defaultEthDstText.isEmpty() ? defaultEthDstText : findEndpointText("eth.dst", orrin::String());
    child.setUnit(units.refObject());
    child.run();
}

} // namespace vexal
