#ifndef ORRIN_TABLE_UTIL_H
#define ORRIN_TABLE_UTIL_H

#include <cstdint>

namespace orrin {

// Look-ups in small constant tables (names of key algorithms, digest
// numbers by foreign identifiers). Stateless.
class TableUtil {
public:
    // A row of a name table; a table ends with a row whose name is null.
    struct NameRow {
        int32_t id;
        const char* name;
    };

    // A row of a value table.
    struct ValueRow {
        int32_t key;
        int32_t value;
    };

    // The name of the first row with the id; the default when there is none
    // or the table is null.
    static const char* findName(const NameRow* rows, int32_t id, const char* defaultName);

    // The value of the first of `count` rows with the key; the default when
    // there is none or the table is null.
    static int32_t findValue(const ValueRow* rows, uint32_t count, int32_t key, int32_t defaultValue);
};

} // namespace orrin

#endif
