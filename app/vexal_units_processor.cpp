/*
 * Runs a list of script elements in order on the calling thread: an object becomes a
 * UnitProcessor, a nested array a nested UnitsProcessor run on the spot, a string is skipped, and
 * any other type raises. Every setting is handed down to each child, but the environment and
 * gateways are first copied, so a `default` member changes only the elements after it in this list
 * and in the lists nested below them. run wraps runElements and, with FLAG_POOL_TASK, prints an
 * error before passing it on.
 */
#include "vexal_units_processor.h"

#include "vexal_stop_request.h"
#include "vexal_unit_processor.h"
#include "vexal_utils.h"

#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_system.h"

#include <exception>

namespace vexal {

UnitsProcessor::UnitsProcessor() : flags(0), responseInterval(0) {}

UnitsProcessor::~UnitsProcessor() {}

void UnitsProcessor::run()
{
    // The cancel handler stands before the std::exception one because handlers are tried in the
    // order written, so a stop is rethrown without being printed.
    try {
        runElements();
    } catch (const orrin::recoverable_application_cancel_exception&) {
        // A stop on request is no error of the list.
        throw;
    } catch (const std::exception& e) {
        // Children are given the flags without FLAG_POOL_TASK, so an error that passes up through
        // several nested lists is printed once, by the list that was started with the flag.
        if ((flags & FLAG_POOL_TASK) != 0)
            orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
        throw;
    }
}

void UnitsProcessor::runElements()
{
    // A `default` affects the rest of this list only, so the list works on
    // copies of what it was given.
    orrin::StringParams localEnvironment = environment;
    orrin::List<orrin::InetIfAddr> localGateways = gateways;
    const uint32_t childFlags = flags & ~FLAG_POOL_TASK;

    // A stop request is checked before each element is run.
    for (const orrin::JsonValue& element : units) {
        StopRequest::check();
        switch (element.getType()) {
        case orrin::JsonValue::TYPE_ARRAY: {
            // The nested list copies the environment and gateways it is given, so a `default`
            // inside it never reaches back into this list.
            UnitsProcessor nested;
            nested.setFlags(childFlags);
            nested.setEnvironment(localEnvironment);
            nested.setGateways(localGateways);
            nested.setDefaultEthSrc(ethSrc);
            nested.setDefaultEthDst(ethDst);
            nested.setResponseInterval(responseInterval);
            nested.setSyslogClient(syslogClient);
            nested.setEtherWriter(etherWriter);
            nested.setUnits(element.refArray());
            nested.run();
            break;
        }
        case orrin::JsonValue::TYPE_OBJECT: {
            const orrin::JsonObject& object = element.refObject();
            // The defaults are merged with replacement, and localEnvironment is both target and
            // variables, so a value may refer to names already in the environment; they apply to
            // this unit and to every element after it.
            if (const orrin::JsonObject* defaults = object.findObject("default")) {
                Utils::mergeEnvironment(localEnvironment, *defaults, localEnvironment, true);
                Utils::readGateways(localGateways, defaults->findObject("config"));
            }
            UnitProcessor unit;
            unit.setFlags(childFlags);
            unit.setEnvironment(localEnvironment);
            unit.setDefaultEthSrc(ethSrc);
            unit.setDefaultEthDst(ethDst);
            unit.setResponseInterval(responseInterval);
            unit.setSyslogClient(syslogClient);
            unit.setGateways(localGateways);
            unit.setEtherWriter(etherWriter);
            unit.setUnit(object);
            unit.run();
            break;
        }
        // A string element is a comment and does nothing.
        case orrin::JsonValue::TYPE_STRING:
            break;
        default:
            ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Unit must have JSON object or array.");
        }
    }
}

} // namespace vexal
