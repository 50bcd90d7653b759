#ifndef VEXAL_UNIT_ETHER_WRITER_H
#define VEXAL_UNIT_ETHER_WRITER_H

#include "vexal_ether_writer.h"

namespace vexal {

// A unit's own writer in front of another EtherWriter (the engine's, or a
// parent unit's): it applies the unit's line speed, whose sleep blocks only
// this unit, then hands each frame to the target's throttled write.
class UnitEtherWriter : public EtherWriter {
public:
    // An empty target raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    explicit UnitEtherWriter(const EtherWriterPtr& target);
    ~UnitEtherWriter() override;

    // Flushes the target and drops it; later frames are dropped. The target
    // is shared (the engine's writer, or a parent unit's), so closing a unit
    // never closes what other units still write to.
    void close() override;
    // Flushes the target (when still held).
    void flush() override;
    // Passes the frame to the target's throttled write; dropped silently
    // after close. Null frame with a length raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    void writeUncontrolledMessage(const uint8_t* frame, uint32_t length) override;
    // Forwards to the target (when still held).
    void drift(uint32_t ms) override;

private:
    EtherWriterPtr target;
};

} // namespace vexal

#endif
