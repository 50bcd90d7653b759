// The operations that act outside the frame builder: the capture clock,
// sleeping and printing.
#include "vexal_unit_processor.h"

#include "vexal_locale_text.h"
#include "vexal_stop_request.h"

#include "orrin_crt.h"
#include "orrin_system.h"

namespace vexal {

namespace {

[[noreturn]] void raiseInvalidArgs(UnitProcessor::OPERATION op)
{
    ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", UnitProcessor::toOperationName(op));
}

} // namespace

void UnitProcessor::timeOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    if (argc != 1)
        raiseInvalidArgs(op);
    const uint32_t ms = toUintFromJval(*args[0]);
    if (op == OP_SYS_TIME_DRIFT)
        etherWriter->drift(ms);
    else
        StopRequest::sleep(ms);
}

void UnitProcessor::printOperation(uint32_t argc, const orrin::JsonValue** args)
{
    if (argc < 1 || argc > 2)
        raiseInvalidArgs(OP_SYS_PRINT);
    int fd = 2;
    if (argc == 2) {
        const orrin::String device = toStringFromJval(*args[1]);
        if (device.equals("stdout"))
            fd = 1;
        else if (!device.equals("stderr"))
            ORRIN_RAISEF(orrin::ErrorCode::UNSUPPORTED, "Unknown device type: %s.", device.c_str());
    }
    const orrin::String text = LocaleText::fromUtf8(toStringFromJval(*args[0]), LocaleText::getLocaleEncoding());
    const orrin::cstring span = text;
    orrin::crt::fdprintf(fd, "%a\n", &span);
}

} // namespace vexal
