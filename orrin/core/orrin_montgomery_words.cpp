/*
 * Owns a zero-filled heap array of 64-bit words and overwrites it with zeros before freeing it.
 */
#include "orrin_montgomery_words.h"

#include "orrin_exception.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace orrin {

MontgomeryWords::MontgomeryWords(size_t count) : size(count), data(nullptr)
{
    // A count of zero still allocates one word, so data is never null once construction succeeds.
    data = static_cast<uint64_t*>(std::calloc(count == 0 ? 1 : count, sizeof(uint64_t)));
    if (data == nullptr)
        throw noresource_exception("", ErrorCode::OUT_OF_MEMORY);
}

MontgomeryWords::~MontgomeryWords()
{
    explicit_bzero(data, size * sizeof(uint64_t));
    std::free(data);
}

} // namespace orrin
