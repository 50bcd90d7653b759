#ifndef ORRIN_MSG_HOOK_H
#define ORRIN_MSG_HOOK_H

#include "orrin_log_record.h"

#include <cstdint>

namespace orrin {

// A filter-and-sink for log records: an on/off switch, a mask of levels and
// one level mask per error-code category ((code >> 13) & 0xF). A record
// reaches onMessage only when all three let it pass. A new hook is enabled
// with empty masks.
class MsgHook {
public:
    MsgHook();
    virtual void onMessage(const LogRecord& record) = 0;
    virtual ~MsgHook();

    MsgHook& enableLevels(uint32_t levels);
    void disableLevels(uint32_t levels);
    // levelMask gains levels; for each category i from 1 to 8 the category
    // mask gains levels when bit i of categories is set and loses them
    // otherwise; category 0 always loses them; 9 to 15 are left alone.
    void setLevelMasks(uint32_t levels, uint32_t categories);
    void setEnabled(bool on) { enabled = on; }
    bool isEnabled() const { return enabled; }

    // The hook would accept a record of these levels and this code.
    bool isEnabled(uint32_t levels, uint32_t code) const;
    // Hands the record to onMessage when it passes the switch and masks.
    void accept(const LogRecord& record);

    static uint32_t categoryOf(uint32_t code) { return (code >> 13) & 0xF; }

private:
    bool enabled;
    uint32_t levelMask;
    uint32_t categoryMask[16];
};

} // namespace orrin

#endif
