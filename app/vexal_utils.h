#ifndef VEXAL_UTILS_H
#define VEXAL_UTILS_H

#include "orrin_bytes.h"
#include "orrin_inet_if_addr.h"
#include "orrin_json_object.h"
#include "orrin_list.h"
#include "orrin_string_params.h"

namespace vexal {

// Script helpers shared by the engine, the units processor and the unit
// interpreter: MAC addresses, `environment` objects merged into variable
// maps (names and values UTF-8), and gateway lists.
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
};

} // namespace vexal

#endif
