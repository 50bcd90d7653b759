/*
 * Reads a whole cbytes as a decimal uint32, spaces around it and leading zeros allowed; true only
 * when the number and its spaces cover every byte, false on overflow.
 */
#include "orrin_atoi_util.h"

#include "orrin_atoi_parser.h"

namespace orrin {

bool AtoiUtil::parseDecimalUint32(uint32_t* value, const cbytes& text)
{
    using Parser = AtoiParser<char>;
    const char* begin = reinterpret_cast<const char*>(text.data);
    const char* end;
    *value = Parser::parseUint(begin, text.length, &end, 10,
                               Parser::LEADING_SPACE | Parser::TRAILING_SPACE | Parser::LEADING_ZEROS);
    return end != nullptr && end == begin + text.length;
}

} // namespace orrin
