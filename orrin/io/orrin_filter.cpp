/*
 * Provides the whole-buffer entry points of Filter. computeToBytes and computeToString each check
 * the input, call init, feed all of the data through update, then finish into an in-memory stream
 * and return what it collected. Because init comes first, each call starts the filter afresh.
 */
#include "orrin_filter.h"

#include "orrin_bytes_ostream.h"
#include "orrin_string_ostream.h"
#include "orrin_system.h"

namespace orrin {

Filter::~Filter() = default;

void Filter::checkArea(const void* data, uint32_t length)
{
    // A null pointer is accepted only with length 0, so an empty input may be passed as (nullptr,
    // 0).
    if (data == nullptr && length != 0) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
}

void Filter::checkCount(const uint32_t* count)
{
    if (count == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
}

void Filter::updateAll(Ostream& out, const uint8_t* data, uint32_t length)
{
    // update may consume only part of the input on each call. It must consume at least one byte
    // per call while input remains, or this loop does not end.
    while (length != 0) {
        uint32_t used = 0;
        update(out, data, length, &used);
        data += used;
        length -= used;
    }
}

Bytes Filter::computeToBytes(const uint8_t* data, uint32_t length, uint32_t sizeHint)
{
    checkArea(data, length);
    BytesOstream out;
    // A zero hint leaves the stream at its default capacity.
    if (sizeHint != 0) {
        out.reserve(sizeHint);
    }
    init();
    updateAll(out, data, length);
    finish(out);
    return *out.getBytes();
}

Bytes Filter::computeToBytes(const uint8_t* data, uint32_t length)
{
    return computeToBytes(data, length, 0);
}

Bytes Filter::computeToBytes(const String& text)
{
    return computeToBytes(reinterpret_cast<const uint8_t*>(text.c_str()), text.length(), 0);
}

String Filter::computeToString(const uint8_t* data, uint32_t length, uint32_t sizeHint)
{
    checkArea(data, length);
    StringOstream out;
    if (sizeHint != 0) {
        out.reserve(sizeHint);
    }
    init();
    updateAll(out, data, length);
    finish(out);
    return *out.getString();
}

String Filter::computeToString(const Bytes& data)
{
    return computeToString(data.data(), data.length(), 0);
}

} // namespace orrin
