#ifndef ORRIN_ERROR_CODES_H
#define ORRIN_ERROR_CODES_H

#include <cstdint>

namespace orrin {

// Every error code the library and the program raise. Bits 17 to 19 of a code
// choose the exception class (see CLASS_MASK below); the values are fixed,
// since logs and callers may compare them.
namespace ErrorCode {

// Class bits of a code and the classes they select.
constexpr uint32_t CLASS_MASK = 0xE0000;
constexpr uint32_t CLASS_APPLICATION_ERROR = 0x20000;  // recoverable_application_error_exception
constexpr uint32_t CLASS_APPLICATION_CANCEL = 0x40000; // recoverable_application_cancel_exception
constexpr uint32_t CLASS_APPLICATION = 0x60000;        // recoverable_application_exception
constexpr uint32_t CLASS_SYSTEM = 0x80000;             // recoverable_system_exception
constexpr uint32_t CLASS_LOGIC = 0xA0000;              // logic_exception
constexpr uint32_t CLASS_NORESOURCE = 0xC0000;         // noresource_exception
constexpr uint32_t CLASS_UNRECOVERABLE = 0xE0000;      // unrecoverable_exception

// Secondary code passed with every raise (the category of its log record).
constexpr uint32_t ALT_CODE = 0xE406;

// --- Argument and state errors (logic) ---
constexpr uint32_t ARGUMENT_REQUIRED = 0xAA022;  // a required argument is null or empty
constexpr uint32_t INDEX_OUT_OF_RANGE = 0xAA023; // an index or count is out of range, or an output area too small
constexpr uint32_t ILLEGAL_STATE = 0xAA025;      // the object is not in a state that allows the call; empty pointer

// --- Argument values and malformed input (application error) ---
constexpr uint32_t INVALID_ARGUMENT = 0x28013;   // an argument has a value the call does not accept
constexpr uint32_t MALFORMED_TEXT = 0x26007;     // text or a tag does not follow its syntax
constexpr uint32_t MALFORMED_DATA = 0x28019;     // input data is malformed
constexpr uint32_t ASN1_MALFORMED = 0x28020;     // ASN.1 input breaks the encoding rules or carries another tag than expected
constexpr uint32_t ASN1_TAG_TOO_LONG = 0x28010;  // an ASN.1 tag number does not fit in 29 bits
constexpr uint32_t UNSUPPORTED = 0x28011;        // a type, value or operation that is not supported
constexpr uint32_t UNSUPPORTED_METHOD = 0x2C038; // a method, algorithm or IP stack that is not available

// --- Limits and lookups (application error) ---
constexpr uint32_t ABOVE_LIMIT = 0x26008;    // a number or size is above its limit
constexpr uint32_t BELOW_LIMIT = 0x26009;    // a number or size is below its limit ("No enough buffer.")
constexpr uint32_t NOT_FOUND = 0x2600A;      // something required was not found
constexpr uint32_t MULTIPLE_FOUND = 0x2600B; // one was asked for and several were found
constexpr uint32_t TOO_MANY = 0x2600C;       // too many elements, or one too large
constexpr uint32_t NO_MORE_DATA = 0x2600D;   // a bounded source has no more data
constexpr uint32_t HOST_UNRESOLVED = 0x26006; // a host name could not be resolved

// --- Streams, processes and start-up (application error) ---
constexpr uint32_t END_OF_STREAM = 0x2801A;   // premature end of a stream, or a closed stream
constexpr uint32_t STILL_RUNNING = 0x28012;   // a thread is still running
constexpr uint32_t CHILD_FAILED = 0x2801E;    // a child process exited with a non-zero code
constexpr uint32_t INIT_FAILED = 0x2801F;     // an initialisation, a generation or the opening of a handle failed

// --- Cancellation ---
constexpr uint32_t CANCELLED = 0x48047; // the work was stopped on request (a stop signal) and ended cleanly
constexpr uint32_t OPERATION_CANCELLED = 0x44003; // a long computation (a key generation) was cancelled by its owner

// --- System failures ---
constexpr uint32_t SYSCALL_FAILED = 0x8C035;      // a system call failed
constexpr uint32_t FILE_OPEN_FAILED = 0x8801B;    // a file could not be opened
constexpr uint32_t FILE_FLUSH_FAILED = 0x8C028;   // flushing or querying a file failed
constexpr uint32_t FILE_READ_FAILED = 0x8C029;    // reading a file failed
constexpr uint32_t WRITE_FAILED = 0x8C02A;        // writing to a file, stream or session failed
constexpr uint32_t FILE_SEEK_FAILED = 0x8C02B;    // seeking in a file failed
constexpr uint32_t NOT_OPEN = 0x8C02D;            // a socket or handle is not open
constexpr uint32_t SOCKET_OPEN_FAILED = 0x8C02E;  // socket() failed
constexpr uint32_t RECEIVE_FAILED = 0x8C02F;      // receiving from a socket failed
constexpr uint32_t SEND_FAILED = 0x8C030;         // sending on a socket failed
constexpr uint32_t BIND_FAILED = 0x8C032;         // bind() failed
constexpr uint32_t WAIT_FAILED = 0x8C034;         // waiting for descriptors (poll) failed
constexpr uint32_t ALREADY_CLOSED = 0x8C037;      // an output device or session is already closed
constexpr uint32_t IO_TIMEOUT = 0x8800F;          // an I/O operation timed out
constexpr uint32_t TLS_PROTOCOL_ERROR = 0x88016;  // the TLS layer reported a protocol error
constexpr uint32_t CONNECT_FAILED = 0x8801D;      // none of the hosts could be connected

// --- Resources ---
constexpr uint32_t OUT_OF_MEMORY = 0xCE045;           // memory exhausted
constexpr uint32_t CONDVAR_CREATE_FAILED = 0xCE044;   // a condition variable could not be created
constexpr uint32_t MUTEX_CREATE_FAILED = 0xCC040;     // a mutex could not be created
constexpr uint32_t THREAD_CREATE_FAILED = 0xCC043;    // a thread could not be started
constexpr uint32_t THREAD_KEY_CREATE_FAILED = 0xCC03D; // a thread-specific key could not be made

// --- Unrecoverable ---
constexpr uint32_t LOCK_FAILED = 0xEE046;             // a lock could not be taken where nothing can recover
constexpr uint32_t THREAD_VALUE_SET_FAILED = 0xEC03E; // a thread-specific value could not be set

// A code without class bits: raised by a connector asked for its failure
// while it holds a session (the reporter makes it a logic exception).
constexpr uint32_t NO_FAILURE = 0x2002;

} // namespace ErrorCode

// The one spelling of "no message" at a raise site.
constexpr const char* NO_MESSAGE = nullptr;

} // namespace orrin

#endif
