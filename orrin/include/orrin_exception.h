#ifndef ORRIN_EXCEPTION_H
#define ORRIN_EXCEPTION_H

#include "orrin_error_codes.h"

#include <cstdint>
#include <exception>

namespace orrin {

// Base of every exception the library and the application throw. It carries
// a numeric error code (bits 17-19 choose the class, bits 13-16 the logger
// category) and a message of at most 511 bytes held inline, so that copying
// an exception never allocates.
class exception : public std::exception {
public:
    static constexpr uint32_t MESSAGE_SIZE = 512;

    ~exception() override;
    const char* what() const noexcept override = 0;
    virtual int32_t getCode() const noexcept = 0;

protected:
    // Stores the code and copies at most 511 bytes of the message (stopping
    // at its NUL); a null message gives an empty text.
    exception(const char* message, int32_t code) noexcept;

    char message[MESSAGE_SIZE];
    int32_t code;
};

class recoverable_exception : public exception {
public:
    const char* what() const noexcept override = 0;
    int32_t getCode() const noexcept override = 0;

protected:
    recoverable_exception(const char* message, int32_t code) noexcept : exception(message, code) {}
};

#define ORRIN_DECLARE_EXCEPTION(name, base)                                              \
    class name : public base {                                                           \
    public:                                                                              \
        name(const char* message, int32_t code) noexcept : base(message, code) {}        \
        const char* what() const noexcept override { return message; }                  \
        int32_t getCode() const noexcept override { return code; }                       \
    }

ORRIN_DECLARE_EXCEPTION(logic_exception, exception);
ORRIN_DECLARE_EXCEPTION(noresource_exception, exception);
ORRIN_DECLARE_EXCEPTION(unrecoverable_exception, exception);
ORRIN_DECLARE_EXCEPTION(recoverable_system_exception, recoverable_exception);
ORRIN_DECLARE_EXCEPTION(recoverable_application_exception, recoverable_exception);
ORRIN_DECLARE_EXCEPTION(recoverable_application_error_exception, recoverable_application_exception);
ORRIN_DECLARE_EXCEPTION(recoverable_application_cancel_exception, recoverable_application_exception);

#undef ORRIN_DECLARE_EXCEPTION

} // namespace orrin

#endif
