/*
 * Linear lookups in constant tables. findName scans until a row with a null name, and findValue
 * scans count rows. Both return the first matching row, or the default for a null table or no
 * match.
 */
#include "orrin_table_util.h"

namespace orrin {

const char* TableUtil::findName(const NameRow* rows, int32_t id, const char* defaultName)
{
    if (rows == nullptr)
        return defaultName;
    for (const NameRow* row = rows; row->name != nullptr; ++row) {
        if (row->id == id)
            return row->name;
    }
    return defaultName;
}

int32_t TableUtil::findValue(const ValueRow* rows, uint32_t count, int32_t key, int32_t defaultValue)
{
    if (rows == nullptr)
        return defaultValue;
    for (uint32_t i = 0; i < count; ++i) {
        if (rows[i].key == key)
            return rows[i].value;
    }
    return defaultValue;
}

} // namespace orrin
