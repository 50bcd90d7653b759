/*
 * Decodes percent-encoded bytes with a fresh engine in its default mode.
 */
#include "orrin_url_util.h"

#include "orrin_url_encoding_engine.h"

namespace orrin {

Bytes UrlUtil::decode(const cbytes& text)
{
    UrlEncodingEngine engine;
    return engine.decode(text);
}

} // namespace orrin
