/*
 * Captures the oldest entry of OpenSSL's per-thread error queue and turns it into one readable
 * sentence. take reads that entry with its file, line, function and optional text, then empties
 * the queue. describe builds the sentence from the stored code, using numbers when OpenSSL has no
 * name for the library or reason.
 */
#include "orrin_openssl_error.h"

#include <openssl/err.h>

namespace orrin {

OpensslError OpensslError::take()
{
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
    const char* data = nullptr;
    int flags = 0;
    OpensslError error;
    error.code = ERR_get_error_all(&file, &line, &function, &data, &flags);
    // A zero code means the queue was empty, so the other fields keep their defaults.
    if (error.code != 0) {
        error.file = String(file);
        error.line = line;
        error.function = String(function);
        // Without the flag the data pointer is no text of this entry.
        if ((flags & ERR_TXT_STRING) != 0)
            error.data = String(data);
    }
    // Later entries are dropped too, so the next failure check sees only its own errors.
    ERR_clear_error();
    return error;
}

String OpensslError::describe() const
{
    String text;
    if (isEmpty())
        return text;
    const char* reason = ERR_reason_error_string(code);
    if (reason != nullptr)
        text.append(reason);
    else
        text.appendFormat("reason(%u)", static_cast<uint32_t>(ERR_GET_REASON(code)));
    // The result reads like "reason (data), and the error occurred in lib of func() at file.c:42".
    if (!data.isEmpty())
        text.appendFormat(" (%s)", data.c_str());
    const char* library = ERR_lib_error_string(code);
    if (library != nullptr)
        text.appendFormat(", and the error occurred in %s", library);
    else
        text.appendFormat(", and the error occurred in lib(%u)", static_cast<uint32_t>(ERR_GET_LIB(code)));
    if (!function.isEmpty())
        text.appendFormat(" of %s()", function.c_str());
    if (!file.isEmpty())
        text.appendFormat(" at %s:%d", file.c_str(), line);
    return text;
}

} // namespace orrin
