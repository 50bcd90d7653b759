/*
 * Turns a unit's JSON arguments into numbers, strings and payload streams, expanding variables
 * along the way. Numbers come from JSON numbers, or from strings expanded against getRvalsParams
 * (the variables plus VEXAL_DATE_RFC1123 at the time of the call) and read by parseNumberText.
 * Plain strings are expanded against the variables alone. openPayload looks the type name up in a
 * table and calls the matching opener. For non-raw types it wraps the result in an RvalsIstream
 * that expands the streamed text again, with the date added. Array payloads become LinkedIstreams
 * read part after part, and "multi" recurses into openPayload for each part.
 */
#include "vexal_unit_values.h"

#include "orrin_atoi_handler.h"
#include "orrin_atoi_parser.h"
#include "orrin_base64_decoder.h"
#include "orrin_child_process.h"
#include "orrin_child_process_istream.h"
#include "orrin_file_system.h"
#include "orrin_hex_to_bin.h"
#include "orrin_linked_istream.h"
#include "orrin_string_istream.h"
#include "orrin_system.h"
#include "orrin_time.h"
#include "orrin_url_util.h"
#include "vexal_rvals_istream.h"
#include "vexal_utils.h"

namespace vexal {

namespace {

// This name is only ever put into the copies made by getRvalsParams, never into the unit's
// variables.
const char* const DATE_VARIABLE = "VEXAL_DATE_RFC1123";

using Parser = orrin::AtoiParser<char>;

// A number given as text, the one reading of every numeric argument of a
// script: in the base (0: "0x" hexadecimal, a leading "0" octal, else
// decimal), white space around it, a '-' sign so that a negative value
// meets its range check, and nothing else in the text. Text that is no whole number
// raises orrin::ErrorCode::MALFORMED_DATA "Invalid number: %s.", never
// standing in for 0 or for the digits it starts with. A number beyond 64
// bits comes back clamped, with outOfRange set.
int64_t parseNumberText(const orrin::String& text, uint32_t base, bool* outOfRange)
{
    // CLAMP turns an overflow into a clamped value with RANGE_ERROR set instead of a parse
    // failure. That lets callers report too large a value as a range error rather than as
    // malformed text.
    constexpr uint32_t FLAGS = Parser::NO_PLUS | Parser::LEADING_SPACE | Parser::TRAILING_SPACE |
                               Parser::LEADING_ZEROS | Parser::WHOLE | Parser::CLAMP;
    orrin::AtoiHandler::State64 state{};
    const char* start = text.c_str();
    // A null return is the parser's failure. The message quotes the text after any expansion the
    // caller did.
    if (Parser::parse(&state, &orrin::PrimitiveAtoiHandler::Int64Funcs, start, start + text.length(), base, FLAGS) ==
        nullptr)
        ORRIN_RAISEF(orrin::ErrorCode::MALFORMED_DATA, "Invalid number: %s.", text.c_str());
    *outOfRange = (state.flags & orrin::AtoiHandler::RANGE_ERROR) != 0;
    return static_cast<int64_t>(state.value);
}

// A JSON number as int64, refusing an integer beyond the 64-bit range
// rather than wrapping it round.
int64_t toInt64(const orrin::JsonNumber& number)
{
    // Reals and big numbers are converted by the JSON number itself; only plain integers get the
    // range check below.
    if (number.isReal() || number.isBig())
        return number.toInt64();
    // A negative magnitude may reach 2^63 because -9223372036854775808 fits; a positive one stops
    // at 2^63-1. So 9223372036854775808 raises ABOVE_LIMIT, while its negative passes.
    const uint64_t limit = number.isNegative() ? 0x8000000000000000u : 0x7FFFFFFFFFFFFFFFu;
    if (number.getMagnitude() > limit)
        ORRIN_RAISEF(number.isNegative() ? orrin::ErrorCode::BELOW_LIMIT : orrin::ErrorCode::ABOVE_LIMIT,
                     "Number out of range (64 bits): %s.", vexal::Utils::numberText(number).c_str());
    return number.toInt64();
}

orrin::IstreamPtr streamOf(const orrin::Bytes& bytes)
{
    // The length comes from the Bytes, not from a terminator; the decoded bytes are read back
    // through a StringIstream.
    orrin::String text(reinterpret_cast<const char*>(bytes.data()), bytes.length());
    return orrin::IstreamPtr(orrin::smart_ptr<orrin::StringIstream>::create(text));
}

orrin::IstreamPtr streamOf(const orrin::String& text)
{
    return orrin::IstreamPtr(orrin::smart_ptr<orrin::StringIstream>::create(text));
}

// These are the only JSON shapes the file and exec payloads accept.
bool isStringOrArray(const orrin::JsonValue& value)
{
    return value.getType() == orrin::JsonValue::TYPE_STRING || value.getType() == orrin::JsonValue::TYPE_ARRAY;
}

} // namespace

UnitValues::UnitValues() {}

UnitValues::~UnitValues() {}

void UnitValues::setVariables(const orrin::StringParams& variables)
{
    // Replaces the whole map, and later getRvalsParams calls copy the new one. forOperation uses
    // this to give back the variables it held before a named loop.
    this->variables = variables;
}

uint32_t UnitValues::toUintFromJval(const orrin::JsonValue& value) const
{
    // JSON numbers are not expanded; Utils::toUint32 checks their range under the label "Number".
    if (value.getType() == orrin::JsonValue::TYPE_NUMBER)
        return Utils::toUint32(value.refNumber(), "Number");
    if (value.getType() != orrin::JsonValue::TYPE_STRING)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Number or String is required for number value.");
    // Unlike toStringFromJval, this expansion also offers VEXAL_DATE_RFC1123.
    const orrin::String text = expandVariables(getRvalsParams(), value.toString());
    // Read with room for a sign and for more than 32 bits, so that a value
    // outside the range is told apart from text that is no number.
    bool outOfRange = false;
    const int64_t parsed = parseNumberText(text, 0, &outOfRange);
    // "4294967295" passes. "0x100000000" reads as 4294967296 and raises ABOVE_LIMIT. "-1" raises
    // BELOW_LIMIT, and a clamped negative overflow does too, since its sign picks the code.
    if (outOfRange || parsed < 0 || parsed > 0xFFFFFFFF)
        ORRIN_RAISEF(parsed < 0 ? orrin::ErrorCode::BELOW_LIMIT : orrin::ErrorCode::ABOVE_LIMIT,
                     "Number out of range (0 to 4294967295): %s.", text.c_str());
    return static_cast<uint32_t>(parsed);
}

int64_t UnitValues::toInt64FromJval(const orrin::JsonValue& value) const
{
    if (value.getType() == orrin::JsonValue::TYPE_NUMBER)
        return toInt64(value.refNumber());
    if (value.getType() != orrin::JsonValue::TYPE_STRING)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Number or String is required for number value.");
    const orrin::String text = expandVariables(getRvalsParams(), value.toString());
    bool outOfRange = false;
    const int64_t parsed = parseNumberText(text, 0, &outOfRange);
    // The clamped value keeps the sign of the text, so it alone picks BELOW_LIMIT or ABOVE_LIMIT.
    if (outOfRange)
        ORRIN_RAISEF(parsed < 0 ? orrin::ErrorCode::BELOW_LIMIT : orrin::ErrorCode::ABOVE_LIMIT,
                     "Number out of range (64 bits): %s.", text.c_str());
    return parsed;
}

void UnitValues::checkEndpointPort(const orrin::String& endpoint, bool client)
{
    const char* text = endpoint.c_str();
    const char* end = text + endpoint.length();
    if (client) {
        for (const char* p = end; p > text; --p) {
            if (p[-1] == '/') {
                end = p - 1;
                break;
            }
        }
    }
    // The port is the text after the last ':' up to end.
    const char* colon = end;
    while (colon > text && colon[-1] != ':')
        --colon;
    // No colon means no port was given, so there is nothing to check.
    if (colon == text)
        return;
    const orrin::String port(colon, static_cast<uint32_t>(end - colon));
    bool outOfRange = false;
    // Base 10 only, so "0x50" raises MALFORMED_DATA rather than reading as 80.
    const int64_t number = parseNumberText(port, 10, &outOfRange);
    // A client may give a negative port such as "-1" and pass, while a server's "-1" raises
    // BELOW_LIMIT. A negative beyond 64 bits raises for both.
    if (client && number < 0 && !outOfRange)
        return;
    // E.g. "70000" raises ABOVE_LIMIT and "65535" passes.
    if (outOfRange || number < 0 || number > 0xFFFF)
        ORRIN_RAISEF(number < 0 ? orrin::ErrorCode::BELOW_LIMIT : orrin::ErrorCode::ABOVE_LIMIT,
                     "Number out of range (0 to 65535): %s.", port.c_str());
}

orrin::String UnitValues::toStringFromJval(const orrin::JsonValue& value) const
{
    if (value.getType() != orrin::JsonValue::TYPE_STRING)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "String is required for string value.");
    // Expansion uses the variables alone, without VEXAL_DATE_RFC1123. A JSON number here raises
    // just as any other non-string does.
    return expandVariables(variables, value.toString());
}

orrin::String UnitValues::expandVariables(const orrin::StringParams& variables, const orrin::String& text)
{
    return RvalsIstream::expand(text, variables);
}

orrin::StringParams UnitValues::getRvalsParams() const
{
    // A fresh copy is made on every call, with the date taken at that moment, so each expansion
    // sees the time it ran.
    orrin::StringParams evaluation = variables;
    evaluation.put(DATE_VARIABLE, orrin::Time::now().encodeRfc1123Time(0));
    return evaluation;
}

orrin::IstreamPtr UnitValues::openRvalsIstream(orrin::IstreamPtr stream) const
{
    return orrin::IstreamPtr(orrin::smart_ptr<RvalsIstream>::create(stream, getRvalsParams()));
}

orrin::IstreamPtr UnitValues::openPayload(const orrin::String& type, const orrin::JsonValue& value) const
{
    typedef orrin::IstreamPtr (UnitValues::*Opener)(const orrin::JsonValue&) const;
    struct PayloadType {
        const char* name;
        Opener open;
        bool expand;
    };
    // Each type has a ".raw" twin with the same opener but no stream expansion. "multi" is never
    // expanded as a whole, because its parts are expanded by their own types.
    static const PayloadType TYPES[] = {
        {"text", &UnitValues::openTextPayload, true},
        {"text.raw", &UnitValues::openTextPayload, false},
        {"urlenc", &UnitValues::openUrlEncodePayload, true},
        {"urlenc.raw", &UnitValues::openUrlEncodePayload, false},
        {"base64", &UnitValues::openBase64Payload, true},
        {"base64.raw", &UnitValues::openBase64Payload, false},
        {"hex", &UnitValues::openHexPayload, true},
        {"hex.raw", &UnitValues::openHexPayload, false},
        {"file", &UnitValues::openFilePayload, true},
        {"file.raw", &UnitValues::openFilePayload, false},
        {"exec", &UnitValues::openChildProcessPayload, true},
        {"exec.raw", &UnitValues::openChildProcessPayload, false},
        {"multi", &UnitValues::openMultiTypePayload, false},
    };
    // The first entry whose name equals type is used; no match falls through to the MALFORMED_DATA
    // below.
    for (const PayloadType& entry : TYPES) {
        if (!type.equals(entry.name))
            continue;
        // Openers already expand JSON strings through toStringFromJval. The expand flag only adds
        // the second, stream-level pass, so "text.raw" still expands its strings once.
        orrin::IstreamPtr opened = (this->*entry.open)(value);
        return entry.expand ? openRvalsIstream(opened) : opened;
    }
    ORRIN_RAISEF(orrin::ErrorCode::MALFORMED_DATA, "Invalid payload type: %s.", type.c_str());
}

orrin::IstreamPtr UnitValues::openTextPayload(const orrin::JsonValue& value) const
{
    if (value.getType() == orrin::JsonValue::TYPE_STRING)
        return streamOf(toStringFromJval(value));
    if (value.getType() != orrin::JsonValue::TYPE_ARRAY)
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid text payload value.");
    orrin::String text;
    for (const orrin::JsonValue& line : value.refValues()) {
        // Example: ["A", ["b", "c"]] gives "A\r\nbc". Pieces of a nested array are joined with no
        // line end, and any deeper nesting raises as a non-string.
        if (line.getType() == orrin::JsonValue::TYPE_ARRAY) {
            for (const orrin::JsonValue& piece : line.refValues())
                text.append(toStringFromJval(piece));
        } else {
            text.append(toStringFromJval(line));
            text.append("\r\n");
        }
    }
    return streamOf(text);
}

orrin::IstreamPtr UnitValues::openUrlEncodePayload(const orrin::JsonValue& value) const
{
    orrin::String text;
    // False means the value is neither a string nor an array.
    if (!joinStrings(value, &text))
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid url encoding payload value.");
    // Pieces are joined before decoding, so an escape split across two pieces still decodes as
    // one.
    return streamOf(orrin::UrlUtil::decode(static_cast<orrin::cbytes>(text)));
}

orrin::IstreamPtr UnitValues::openBase64Payload(const orrin::JsonValue& value) const
{
    orrin::String text;
    if (!joinStrings(value, &text))
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid base64 payload value.");
    orrin::Base64Decoder decoder;
    // As with URL decoding, the text is joined first and decoded once, so pieces may split
    // anywhere.
    return streamOf(decoder.computeToBytes(text));
}

orrin::IstreamPtr UnitValues::openHexPayload(const orrin::JsonValue& value) const
{
    orrin::String text;
    if (!joinStrings(value, &text))
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid hex payload value.");
    orrin::HexToBin decoder;
    return streamOf(decoder.computeToBytes(text));
}

orrin::IstreamPtr UnitValues::openFilePayload(const orrin::JsonValue& value) const
{
    if (!isStringOrArray(value))
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid file payload value.");
    if (value.getType() == orrin::JsonValue::TYPE_STRING)
        return Utils::openFile(toStringFromJval(value));
    // Every file is opened here in list order, before any of them is read.
    orrin::smart_ptr<orrin::LinkedIstream> linked = orrin::smart_ptr<orrin::LinkedIstream>::create();
    for (const orrin::JsonValue& name : value.refValues())
        linked->addIstream(Utils::openFile(toStringFromJval(name)));
    return orrin::IstreamPtr(linked);
}

orrin::IstreamPtr UnitValues::openChildProcessPayload(const orrin::JsonValue& value) const
{
    if (!isStringOrArray(value))
        ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid child process payload value.");
    if (value.getType() == orrin::JsonValue::TYPE_STRING)
        return startChildProcess(toStringFromJval(value));
    // Every command is started here, in list order, before any output is read.
    orrin::smart_ptr<orrin::LinkedIstream> linked = orrin::smart_ptr<orrin::LinkedIstream>::create();
    for (const orrin::JsonValue& command : value.refValues())
        linked->addIstream(startChildProcess(toStringFromJval(command)));
    return orrin::IstreamPtr(linked);
}

orrin::IstreamPtr UnitValues::openMultiTypePayload(const orrin::JsonValue& value) const
{
    // A part is either a [type, value] pair or an object with "p.type" and "p.value". Each part
    // goes back through openPayload, so parts may themselves be "multi".
    orrin::smart_ptr<orrin::LinkedIstream> linked = orrin::smart_ptr<orrin::LinkedIstream>::create();
    for (const orrin::JsonValue& part : value.refValues()) {
        if (part.getType() == orrin::JsonValue::TYPE_ARRAY) {
            const orrin::JsonValueL& pair = part.refValues();
            if (pair.size() != 2)
                ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "2 elements are required for a payload array.");
            // The pair's type is read with toString, as written, with no variable expansion.
            linked->addIstream(openPayload(pair.front().toString(), pair.back()));
        } else if (part.getType() == orrin::JsonValue::TYPE_OBJECT) {
            const orrin::JsonObject& object = part.refObject();
            const orrin::JsonValue& partValue = object.getValue("p.value");
            linked->addIstream(openPayload(object.valueToString("p.type"), partValue));
        } else {
            ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "Invalid multi-type payload value.");
        }
    }
    return orrin::IstreamPtr(linked);
}

orrin::IstreamPtr UnitValues::startChildProcess(const orrin::String& commandLine) const
{
    orrin::ChildProcessPtr child = orrin::ChildProcessPtr::create();
    child->setOptions(0);
    // The command's environment is getRvalsParams, so it sees the unit's variables and the date.
    // Its working directory is the process's current directory at the time of the call.
    child->setEnvironment(getRvalsParams());
    child->setWorkingDirectory(orrin::FileSystem::getCurrentDirectory());
    child->start(commandLine, orrin::ChildProcess::PIPE_STDOUT | orrin::ChildProcess::PIPE_STDERR);
    // A failed command raises once all its output has been read.
    orrin::smart_ptr<orrin::ChildProcessIstream> output = orrin::smart_ptr<orrin::ChildProcessIstream>::create(
        child, orrin::ChildProcessIstream::FLAG_RAISE_ON_FAILURE);
    output->addPipe(child->getStdoutPipe(), 1, orrin::smart_ptr<orrin::Ostream>());
    output->addPipe(child->getStderrPipe(), 0, orrin::smart_ptr<orrin::Ostream>());
    return orrin::IstreamPtr(output);
}

bool UnitValues::joinStrings(const orrin::JsonValue& value, orrin::String* joined) const
{
    // Appends to joined without clearing it; each caller passes an empty string.
    if (value.getType() == orrin::JsonValue::TYPE_STRING) {
        joined->append(toStringFromJval(value));
        return true;
    }
    if (value.getType() != orrin::JsonValue::TYPE_ARRAY)
        return false;
    // A non-string element raises from toStringFromJval, while a value of the wrong shape returns
    // false so the caller can raise its own message.
    for (const orrin::JsonValue& piece : value.refValues())
        joined->append(toStringFromJval(piece));
    return true;
}

} // namespace vexal
