/*
 * Collects encoded Japanese codes as bytes and writes them to the stream in batches, once
 * THRESHOLD bytes have gathered or when flush is called.
 */
#include "orrin_jpc_pending_bytes.h"

#include "orrin_jpc_byte_rules.h"

namespace orrin {

JpcPendingBytes::JpcPendingBytes(OstreamPtr out) : stream(std::move(out)), buffer(THRESHOLD + 2) {}

void JpcPendingBytes::put(uint32_t code, bool single)
{
    const uint32_t length = buffer.getLength();
    // Room for two more bytes is made before put writes the code and returns how many bytes it
    // used.
    buffer.reserve(length + 2);
    buffer.setLength(length + JpcByteRules::put(buffer.getData() + length, code, single));
    if (buffer.getLength() >= THRESHOLD)
        flush();
}

void JpcPendingBytes::flush()
{
    if (buffer.getLength() == 0)
        return;
    // operator-> reports an empty stream as a null pointer.
    stream->write(buffer.getData(), buffer.getLength());
    buffer.setLength(0);
}

} // namespace orrin
