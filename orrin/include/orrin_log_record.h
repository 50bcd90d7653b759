#ifndef ORRIN_LOG_RECORD_H
#define ORRIN_LOG_RECORD_H

#include <cstdint>

namespace orrin {

// One message handed to the logger's hooks. Levels are single bits: 1, 2 and
// 4 come from the reporter; 8 marks a nested record, logged by a hook while
// its thread was dispatching at that level: only level, code and outer are
// set, outer pointing to the record being dispatched.
struct LogRecord {
    static constexpr uint32_t LEVEL_NESTED = 8;

    uint32_t level;
    uint32_t code;
    const char* file;     // never null for levels 1, 2 and 4
    int32_t line;
    const char* function; // never null for levels 1, 2 and 4
    const char* text;     // never null for levels 1, 2 and 4
    int32_t textLength;   // bytes of text, or -1 when it is NUL-terminated and unmeasured
    const LogRecord* outer = nullptr;
};

} // namespace orrin

#endif
