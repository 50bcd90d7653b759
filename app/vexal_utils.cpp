/*
 * Helpers for script values: parse a MAC address, merge `environment` objects and plain maps into
 * variable maps, read gateway lists, check a JSON number against the unsigned 32-bit range, build
 * error texts, and open or measure files. Each function is static and keeps no state of its own;
 * what they share is the range rule that toUint32 and numberText apply together, and the
 * RvalsIstream expansion used for string values.
 */
#include "vexal_utils.h"

#include "orrin_char_bmp.h"
#include "orrin_cscanf.h"
#include "orrin_exception.h"
#include "orrin_file_istream.h"
#include "orrin_system.h"
#include "vexal_rvals_istream.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace vexal {

namespace {

// The scanner's hexadecimal conversion would also take a sign, which no MAC
// group has; only digits and colons may appear.
bool onlyHexAndColons(const char* text, size_t length)
{
    orrin::CharBmp allowed("0123456789abcdefABCDEF:");
    for (size_t i = 0; i < length; ++i) {
        if (!allowed.check(static_cast<uint8_t>(text[i])))
            return false;
    }
    return true;
}

constexpr double UINT32_END = 4294967296.0;

} // namespace

orrin::Bytes Utils::parseMac(const char* text)
{
    if (text == nullptr)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
    size_t length = strlen(text);
    uint32_t group[6] = {0, 0, 0, 0, 0, 0};
    // Each "%02x" takes at most two hex digits, and a null return counts as a failed scan. The
    // stop must fall exactly at the end, so "00:11:22:33:44:55x" stops before the 'x' and raises.
    // The character check also refuses signs and white space that the scan itself might accept.
    const char* stop = orrin::Cscanf::sscanf(text, "%02x:%02x:%02x:%02x:%02x:%02x", &group[0], &group[1], &group[2],
                                             &group[3], &group[4], &group[5]);
    if (stop == nullptr || stop != text + length || !onlyHexAndColons(text, length))
        ORRIN_RAISEF(orrin::ErrorCode::MALFORMED_DATA, "Invalid MAC address: %s.", text);
    orrin::Bytes mac;
    // No group can exceed two hex digits, so it is at most 0xFF and the cast to a byte loses
    // nothing.
    for (uint32_t value : group)
        mac.append(static_cast<uint8_t>(value));
    return mac;
}

void Utils::mergeKvmapFromJobj(orrin::StringParams& target, const orrin::JsonObject& object,
                               const orrin::StringParams& variables, bool replace)
{
    for (const auto& member : object.refMap().getPayload()) {
        const orrin::JsonValue& jvalue = member.second;
        orrin::String value;
        if (jvalue.getType() == orrin::JsonValue::TYPE_STRING) {
            // Only string values are expanded; array elements are copied as they are, each
            // followed by CR LF, so ["a","b"] gives "a\r\nb\r\n" and an empty array gives an empty
            // value.
            value = RvalsIstream::expand(jvalue.toString(), variables);
        } else if (jvalue.getType() == orrin::JsonValue::TYPE_ARRAY) {
            for (const orrin::JsonValue& element : jvalue.refValues()) {
                value.append(element.toString());
                value.append("\r\n");
            }
        } else {
            ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "String or String Array is required for value.");
        }
        orrin::String name = member.first.toUtf8n();
        // Without replace, an entry already in target wins over the object's member.
        if (replace || !target.contains(name))
            target.put(name, value);
    }
}

orrin::StringParams Utils::makeKvmapFromJobj(const orrin::JsonObject& object, const orrin::StringParams& variables)
{
    orrin::StringParams made;
    mergeKvmapFromJobj(made, object, variables, true);
    return made;
}

bool Utils::mergeEnvironment(orrin::StringParams& target, const orrin::JsonObject& object,
                             const orrin::StringParams& variables, bool replace)
{
    const orrin::JsonObject* environment = object.findObject("environment");
    if (environment == nullptr)
        return false;
    mergeKvmapFromJobj(target, *environment, variables, replace);
    return true;
}

bool Utils::readGateways(orrin::List<orrin::InetIfAddr>& gateways, const orrin::JsonObject* object)
{
    if (object == nullptr)
        return false;
    const orrin::JsonArray* entries = object->findArray("net.gateways");
    if (entries == nullptr)
        return false;
    // The entries are parsed into a separate list first, so a bad entry raises before anything has
    // been appended and gateways stays as it was.
    orrin::List<orrin::InetIfAddr> parsed;
    for (const orrin::JsonValue& entry : entries->refValues()) {
        orrin::InetIfAddr gateway;
        gateway.parseCidr(entry.toString());
        parsed.add(gateway);
    }
    for (const orrin::InetIfAddr& gateway : parsed)
        gateways.add(gateway);
    return true;
}

void Utils::mergeKvmap(orrin::StringParams& target, const orrin::StringParams& source, bool replace)
{
    // A map merged into itself stays as it is; walking it while writing to
    // it could unshare the payload under the walk.
    if (&target == &source)
        return;
    for (const auto& entry : source) {
        if (replace || !target.contains(entry.first))
            target.put(entry.first, entry.second);
    }
}

uint32_t Utils::toUint32(const orrin::JsonNumber& number, const char* what)
{
    // -0 counts as 0: it wraps round to nothing.
    const bool negative = number.isReal() ? number.getReal() <= -1.0
                                          : number.isNegative() && (number.isBig() || number.getMagnitude() != 0);
    if (negative)
        ORRIN_RAISEF(orrin::ErrorCode::BELOW_LIMIT, "%s out of range (0 to 4294967295): %s.", what,
                     numberText(number).c_str());
    // A real that is not a number fails the comparison and is refused too.
    const bool inRange = number.isReal() ? number.getReal() < UINT32_END
                                         : !number.isBig() && number.getMagnitude() <= 0xFFFFFFFFu;
    if (!inRange)
        ORRIN_RAISEF(orrin::ErrorCode::ABOVE_LIMIT, "%s out of range (0 to 4294967295): %s.", what,
                     numberText(number).c_str());
    // The guard maps a real in (-1, 0) to 0 instead of converting a negative double to unsigned,
    // which would be undefined behaviour.
    return number.isReal() ? static_cast<uint32_t>(number.getReal() < 0 ? 0 : number.getReal())
                           : static_cast<uint32_t>(number.getMagnitude());
}

orrin::String Utils::numberText(const orrin::JsonNumber& number)
{
    if (number.isReal()) {
        char text[32];
        // "%g" keeps six significant digits, so 4294967296.0 shows as "4.29497e+09".
        std::snprintf(text, sizeof text, "%g", number.getReal());
        return orrin::String(text);
    }
    if (number.isBig())
        return number.getBig().toString();
    orrin::String text;
    text.format("%s%Qu", number.isNegative() ? "-" : "", number.getMagnitude());
    return text;
}

void Utils::raiseAt(const orrin::String& scriptName, uint32_t line, int32_t code, const char* message)
{
    if (scriptName.isEmpty())
        ORRIN_RAISE(static_cast<uint32_t>(code), message);
    ORRIN_RAISEF(static_cast<uint32_t>(code), "%s: line %u: %s", scriptName.c_str(), line, message);
}

orrin::IstreamPtr Utils::openFile(const orrin::String& path)
{
    return orrin::IstreamPtr(orrin::smart_ptr<orrin::FileIstream>::create(path));
}

uint64_t Utils::regularFileSize(const orrin::String& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a regular file gives the target's size. An empty
    // regular file and a failure both give 0, and callers cannot tell them apart.
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0)
        return 0;
    return uint64_t(status.st_size);
}

} // namespace vexal
