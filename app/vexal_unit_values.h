#ifndef VEXAL_UNIT_VALUES_H
#define VEXAL_UNIT_VALUES_H

#include "orrin_istream.h"
#include "orrin_json_value.h"
#include "orrin_string.h"
#include "orrin_string_params.h"

#include <cstdint>

namespace vexal {

// The values of one unit: JSON values of a script turned into numbers,
// strings and payload streams, with the unit's variables substituted on the
// way (RvalsIstream). The unit interpreter derives from it and keeps its
// unit variables here.
//
// Two variable sets take part: the unit variables, for string values; and
// the evaluation variables (getRvalsParams), a fresh copy of them with
// VEXAL_DATE_RFC1123 set to the current time, for numbers given as strings,
// for the second pass over payload bytes and as the whole environment of a
// child process.
//
// A payload is a stream, read in chunks by the operation that sends it, so
// files and child output of any size are never held whole. Payload types:
// "text", "urlenc", "base64", "hex", "file", "exec", each also as ".raw",
// and "multi". A type without ".raw" is opened like its ".raw" form and its
// bytes are then expanded once more with the evaluation variables; "multi"
// concatenates parts that follow their own types.
//
// Every error of a value raises orrin::ErrorCode::MALFORMED_DATA with the messages given below;
// decoder errors, file-open errors and child-start errors raise while the
// payload is opened, a child's non-zero exit when its stream is read to the
// end. Used by one thread at a time.
class UnitValues {
public:
    UnitValues();
    virtual ~UnitValues();

    // The unit variables (shared copy).
    void setVariables(const orrin::StringParams& variables);
    const orrin::StringParams& refVariables() const { return variables; }
    orrin::StringParams& refVariables() { return variables; }

    // A number given as a string is expanded with the evaluation variables
    // and must then be one whole number: base 0 ("0x" hexadecimal, a
    // leading "0" octal, else decimal), white space around it allowed, a
    // '-' sign read, nothing else. Any other text ("abc", "12abc", "",
    // "+5", a reference left unexpanded) raises "Invalid number: %s." with
    // the text.
    //
    // An unsigned 32-bit number (milliseconds): a JSON number (a real is
    // truncated toward zero) or a string as above. A negative value or one
    // above 4294967295 raises orrin::ErrorCode::BELOW_LIMIT /
    // orrin::ErrorCode::ABOVE_LIMIT "Number out of range (0 to 4294967295):
    // %s." with the value, never wrapping round. Another type: "Number or
    // String is required for number value.".
    uint32_t toUintFromJval(const orrin::JsonValue& value) const;
    // A signed 64-bit number: a JSON integer or real (truncated toward
    // zero), or a string as above. A value beyond the 64-bit range raises
    // orrin::ErrorCode::BELOW_LIMIT / orrin::ErrorCode::ABOVE_LIMIT "Number
    // out of range (64 bits): %s.". Another type as toUintFromJval.
    int64_t toInt64FromJval(const orrin::JsonValue& value) const;
    // Checks the port of an endpoint text, "address:port" (for the client
    // also "address:port/prefix"), before the address parsers read it,
    // which would take the digits it starts with ("10.0.0.2:80x" as port
    // 80). Without ':' there is no port. The text after the last ':' (up to
    // the last '/' for the client) must be a whole decimal number (white
    // space around it allowed), else "Invalid number: %s."; above 65535, or
    // negative for the server, orrin::ErrorCode::BELOW_LIMIT /
    // orrin::ErrorCode::ABOVE_LIMIT "Number out of range (0 to 65535): %s.".
    // A client's negative port stays what the address parser makes of it,
    // no port: it is how an IPv6 client, which must write a port, asks for a
    // drawn one ("2001:db8::10:-1").
    static void checkEndpointPort(const orrin::String& endpoint, bool client);
    // A string expanded with the unit variables; another type: "String is
    // required for string value.".
    orrin::String toStringFromJval(const orrin::JsonValue& value) const;
    // The text with its references replaced from the given variables.
    static orrin::String expandVariables(const orrin::StringParams& variables, const orrin::String& text);

    // The unit variables with VEXAL_DATE_RFC1123 set to the current time in
    // RFC 1123 form, GMT.
    orrin::StringParams getRvalsParams() const;
    // An RvalsIstream over the stream with the evaluation variables.
    orrin::IstreamPtr openRvalsIstream(orrin::IstreamPtr stream) const;

    // The payload of a type (exact, case-sensitive); an unknown type raises
    // "Invalid payload type: %s.".
    orrin::IstreamPtr openPayload(const orrin::String& type, const orrin::JsonValue& value) const;
    // A string expanded; an array: each string expanded and followed by CR
    // LF, each nested array's strings expanded and joined with nothing
    // between or after them. Else "Invalid text payload value.".
    orrin::IstreamPtr openTextPayload(const orrin::JsonValue& value) const;
    // A string or an array of strings, expanded and joined, then decoded:
    // percent-decoding, base64 (CR and LF ignored) or hexadecimal. Else
    // "Invalid url encoding payload value.", "Invalid base64 payload
    // value.", "Invalid hex payload value.".
    orrin::IstreamPtr openUrlEncodePayload(const orrin::JsonValue& value) const;
    orrin::IstreamPtr openBase64Payload(const orrin::JsonValue& value) const;
    orrin::IstreamPtr openHexPayload(const orrin::JsonValue& value) const;
    // The file(s) named by a string or an array of strings (expanded), all
    // opened now (Utils::openFile: a failure gives the system's reason),
    // read one after another. Else "Invalid file payload
    // value.".
    orrin::IstreamPtr openFilePayload(const orrin::JsonValue& value) const;
    // The output of the command(s) of a string or an array of strings
    // (expanded), all started now, read one after another. Else "Invalid
    // child process payload value.".
    orrin::IstreamPtr openChildProcessPayload(const orrin::JsonValue& value) const;
    // The parts of an array, each a [type, value] array ("2 elements are
    // required for a payload array.") or an object with "p.type" and
    // "p.value", opened by openPayload and read one after another. Another
    // element: "Invalid multi-type payload value.".
    orrin::IstreamPtr openMultiTypePayload(const orrin::JsonValue& value) const;
    // Runs one command: split into arguments without a shell, the first run
    // directly (no PATH search), standard input /dev/null, the evaluation
    // variables as its whole environment, the current directory as its
    // working directory. The stream delivers its standard output with its
    // standard error merged in; a non-zero exit raises orrin::ErrorCode::CHILD_FAILED "Child
    // process exited with non-zero code: return = %u, cmdline=%a" once the
    // output has been read to its end.
    orrin::IstreamPtr startChildProcess(const orrin::String& commandLine) const;

private:
    // The strings of a string or an array of strings, each expanded with
    // the unit variables and joined; false for another type.
    bool joinStrings(const orrin::JsonValue& value, orrin::String* joined) const;

    orrin::StringParams variables;
};

} // namespace vexal

#endif
