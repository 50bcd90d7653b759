#include "orrin_iconv.h"
#include "orrin_string.h"
#include "orrin_system.h"

namespace orrin {

// Kept apart from the rest of String so that plain text handling does not
// pull the converter registry and its tables into every program.
String String::transcode(CharCoding::CES from, CharCoding::CES to) const
{
    // operator-> reports an empty registry as a null pointer.
    return System::getIconv()->transcode(from, to, *this, isSecure());
}

} // namespace orrin
