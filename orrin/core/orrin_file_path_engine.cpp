/*
 * Holds the path convention used for file names: Unix form with '/' as the only separator by
 * default, the local ccs and ces from CharCoding, and conversion of an Xstring path into bytes in
 * that ces for system calls.
 */
#include "orrin_file_path_engine.h"

#include "orrin_xstring.h"

namespace orrin {

FilePathEngine::FilePathEngine()
    : unixForm(1), separator('/'), windowsForm(0), ccs(CharCoding::getLocalCcs()), ces(CharCoding::getLocalCes()),
      separatorTest(&isUnixSeparator)
{
}

bool FilePathEngine::isUnixSeparator(uint32_t c)
{
    return c == '/';
}

// Accepts both separators; the default constructor selects isUnixSeparator instead.
bool FilePathEngine::isWindowsSeparator(uint32_t c)
{
    return c == '\\' || c == '/';
}

bool FilePathEngine::isSeparator(uint32_t c) const
{
    return separatorTest(c);
}

char FilePathEngine::getSeparator() const
{
    return separator;
}

CharCoding::CCS FilePathEngine::getCcs() const
{
    return ccs;
}

CharCoding::CES FilePathEngine::getCes() const
{
    return ces;
}

String FilePathEngine::encode(const Xstring& path) const
{
    return path.encode(ces);
}

} // namespace orrin
