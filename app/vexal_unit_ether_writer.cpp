/*
 * Forwards frames, flushes and drift to a shared target writer until close. After close, every
 * call other than close does nothing.
 */
#include "vexal_unit_ether_writer.h"

#include "orrin_system.h"

namespace vexal {

UnitEtherWriter::UnitEtherWriter(const EtherWriterPtr& target) : target(target)
{
    if (this->target.isNull())
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
}

UnitEtherWriter::~UnitEtherWriter() {}

void UnitEtherWriter::close()
{
    if (target.isNull())
        return;
    EtherWriterPtr held;
    // The target is emptied before the flush, so a flush that raises still leaves this writer
    // closed and its later frames dropped.
    held.swap(target);
    held->flush();
}

void UnitEtherWriter::flush()
{
    if (!target.isNull())
        target->flush();
}

void UnitEtherWriter::writeUncontrolledMessage(const uint8_t* frame, uint32_t length)
{
    if (frame == nullptr && length != 0)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    if (!target.isNull())
        target->writeMessage(static_cast<const void*>(frame), length);
}

void UnitEtherWriter::drift(uint32_t ms)
{
    if (!target.isNull())
        target->drift(ms);
}

} // namespace vexal
