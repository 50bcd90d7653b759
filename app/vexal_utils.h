#ifndef VEXAL_UTILS_H
#define VEXAL_UTILS_H

#include "orrin_bytes.h"
#include "orrin_inet_if_addr.h"
#include "orrin_istream.h"
#include "orrin_json_number.h"
#include "orrin_json_object.h"
#include "orrin_list.h"
#include "orrin_string.h"
#include "orrin_string_params.h"

#include <cstdint>

namespace vexal {

// Script helpers shared by the engine, the units processor and the unit
// interpreter: MAC addresses, `environment` objects merged into variable
// maps (names and values UTF-8), gateway lists and numbers checked against
// their range.
class Utils {
public:
    // Six colon-separated groups of one or two hexadecimal digits, either
    // case, nothing else: "00:1a:2B:3c:4D:5e" gives 00 1A 2B 3C 4D 5E.
    // Anything else raises orrin::ErrorCode::MALFORMED_DATA "Invalid MAC address: %s."; a null text
    // raises orrin::ErrorCode::ARGUMENT_REQUIRED.
    static orrin::Bytes parseMac(const char* text);

    // Every member of the object, in name order, into target: a string
    // expanded against variables (RvalsIstream), an array of strings joined
    // with each followed by CR LF (not expanded). With replace an existing
    // entry is overwritten, else kept. When target and variables are the
    // same map, a member sees the members whose names sort before its own.
    // Another value type raises orrin::ErrorCode::MALFORMED_DATA "String or String Array is required
    // for value."; a non-string array element the JSON type error.
    static void mergeKvmapFromJobj(orrin::StringParams& target, const orrin::JsonObject& object,
                                   const orrin::StringParams& variables, bool replace);
    // A new map filled by mergeKvmapFromJobj with replacement.
    static orrin::StringParams makeKvmapFromJobj(const orrin::JsonObject& object,
                                                 const orrin::StringParams& variables);
    // mergeKvmapFromJobj of the object's `environment` member; false when it
    // has none. A member that is no object raises the JSON type error.
    static bool mergeEnvironment(orrin::StringParams& target, const orrin::JsonObject& object,
                                 const orrin::StringParams& variables, bool replace);
    // Appends the networks of the object's `net.gateways` array ("address/
    // prefix" texts, InetIfAddr::parseCidr) to the list; false for a null
    // object or one without the member. A bad entry raises (parseCidr's
    // error, or the JSON type error) and appends nothing.
    static bool readGateways(orrin::List<orrin::InetIfAddr>& gateways, const orrin::JsonObject* object);
    // Every entry of source, in name order, into target; with replace an
    // existing entry is overwritten, else kept.
    static void mergeKvmap(orrin::StringParams& target, const orrin::StringParams& source, bool replace);

    // A script's number as an unsigned 32-bit value (milliseconds, bits per
    // second); a real is truncated toward zero. A negative number raises
    // orrin::ErrorCode::BELOW_LIMIT, one above 4294967295 (or not a number)
    // orrin::ErrorCode::ABOVE_LIMIT, both "<what> out of range (0 to
    // 4294967295): <number>.", so a value is never wrapped round.
    static uint32_t toUint32(const orrin::JsonNumber& number, const char* what);
    // The number for a message: an integer in decimal, a real as "%g".
    static orrin::String numberText(const orrin::JsonNumber& number);

    // Raises code with "<scriptName>: line <line>: <message>", or with the
    // message alone when scriptName is empty.
    [[noreturn]] static void raiseAt(const orrin::String& scriptName, uint32_t line, int32_t code,
                                     const char* message);
    // Opens a file for reading (relative to the working directory); a file
    // that cannot be opened raises orrin::ErrorCode::FILE_OPEN_FAILED
    // "Failed to open the file: <path>: <the system's reason>.".
    static orrin::IstreamPtr openFile(const orrin::String& path);
    // The size of a regular file; 0 for anything else (a pipe, a device, a
    // path that cannot be read).
    static uint64_t regularFileSize(const orrin::String& path);
};

} // namespace vexal

#endif
