#ifndef ORRIN_OPENSSL_ERROR_H
#define ORRIN_OPENSSL_ERROR_H

#include "orrin_string.h"

namespace orrin {

// The error OpenSSL queued for a failed call, taken off the calling thread's
// error queue right where the call failed and kept as a value: it can then
// travel to the raise, or stay with a failed connection, while later calls
// use the queue again. The texts are copies, as the text OpenSSL attaches to
// an entry goes away with the entry.
class OpensslError {
public:
    // No error: code 0, every text empty.
    OpensslError() noexcept : code(0), line(0) {}

    // Takes the oldest entry of the thread's queue (ERR_get_error_all),
    // which tells why the call failed, and drops the entries queued after it,
    // so that the next call on this thread is not judged by them. An empty
    // queue gives no error.
    static OpensslError take();

    bool isEmpty() const noexcept { return code == 0; }
    // The packed code of library and reason.
    unsigned long getCode() const noexcept { return code; }
    // OpenSSL's source file and line that queued the error; empty and 0
    // when OpenSSL recorded none.
    const String& getFile() const noexcept { return file; }
    int getLine() const noexcept { return line; }
    // The OpenSSL function that queued the error; empty when it named none.
    const String& getFunction() const noexcept { return function; }
    // The text OpenSSL attached to the error (a name, a parameter); empty
    // when there is none.
    const String& getData() const noexcept { return data; }

    // "<reason> (<data>), and the error occurred in <library> of
    // <function>() at <file>:<line>": the data, the function and the place
    // are left out when OpenSSL gave none, and a reason or library OpenSSL
    // has no text for reads "reason(<n>)" or "lib(<n>)" as in OpenSSL's own
    // error strings. Empty for no error.
    String describe() const;

private:
    unsigned long code;
    String file;
    int line;
    String function;
    String data;
};

} // namespace orrin

#endif
