/*
 * Decides whether a log record reaches onMessage: the hook must be enabled, and the record's level
 * bits must appear both in a global level mask and in the level mask of the record's category.
 */
#include "orrin_msg_hook.h"

namespace orrin {

MsgHook::MsgHook() : enabled(true), levelMask(0), categoryMask{}
{
}

MsgHook::~MsgHook() = default;

MsgHook& MsgHook::enableLevels(uint32_t levels)
{
    levelMask |= levels;
    return *this;
}

void MsgHook::disableLevels(uint32_t levels)
{
    levelMask &= ~levels;
}

void MsgHook::setLevelMasks(uint32_t levels, uint32_t categories)
{
    levelMask |= levels;
    // Bit 0 of categories is ignored, so category 0 always loses the levels; e.g. levels 2 with
    // categories 0x6 adds 2 to categories 1 and 2 and removes it from 0 and 3 to 8.
    for (uint32_t i = 0; i <= 8; ++i) {
        if (i >= 1 && (categories & (1u << i)) != 0)
            categoryMask[i] |= levels;
        else
            categoryMask[i] &= ~levels;
    }
}

bool MsgHook::isEnabled(uint32_t levels, uint32_t code) const
{
    return enabled && ((levels & levelMask) & categoryMask[categoryOf(code)]) != 0;
}

void MsgHook::accept(const LogRecord& record)
{
    if (enabled && (record.level & levelMask) != 0 && (record.level & categoryMask[categoryOf(record.code)]) != 0)
        onMessage(record);
}

} // namespace orrin
