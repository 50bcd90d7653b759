/*
 * Builds an exception from an error code and a message that is copied into a fixed buffer, cut to
 * at most MESSAGE_SIZE - 1 units and always terminated; null text leaves the message empty.
 */
#include "orrin_exception.h"

#include <cstring>

namespace orrin {

exception::exception(const char* text, int32_t errorCode) noexcept : code(errorCode)
{
    message[0] = '\0';
    if (text != nullptr) {
        size_t length = strnlen(text, MESSAGE_SIZE - 1);
        memcpy(message, text, length);
        message[length] = '\0';
    }
}

exception::~exception() = default;

} // namespace orrin
