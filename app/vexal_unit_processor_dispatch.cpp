// The operation table of a unit's sequence, the three item forms and the
// dispatch of one operation with its argument check.
#include "vexal_unit_processor.h"

#include "vexal_stop_request.h"
#include "vexal_unit_tcp_operations.h"

#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_json_array.h"
#include "orrin_system.h"

namespace vexal {

namespace {

// The most arguments an operation takes.
constexpr uint32_t MAX_ARGS = 3;

// How the object form finds one argument: a required key (the accessor's
// error when missing), an optional key (a null argument when missing), or
// the loop conditions gathered from "l.begin", "l.end" and an optional
// "l.step" into one array.
enum class KeyKind { REQUIRED, OPTIONAL, CONDITIONS };

struct ArgumentKey {
    const char* name;
    KeyKind kind;
};

// Flags of an argument form.
// An array item with a single argument gets the payload type "text" first.
constexpr uint32_t TAKES_PAYLOAD = 1;
// An array item with no argument does nothing.
constexpr uint32_t BARE_ITEM_IGNORED = 2;

// What an operation accepts: the object keys in argument order (a null name
// ends them, except for the conditions), the argument counts, and flags.
struct ArgumentForm {
    // Unused slots are value-initialized to a null name with KeyKind::REQUIRED, so the object form
    // stops at the first unused slot unless it is a CONDITIONS key.
    ArgumentKey keys[MAX_ARGS];
    uint32_t minArgs;
    uint32_t maxArgs;
    uint32_t flags;
};

// All three keys are null, so the object form gathers nothing and the count stays 0, which is both
// the minimum and the maximum.
const ArgumentForm NO_ARGUMENTS = {{}, 0, 0, 0};
const ArgumentForm SEQUENCE = {{{"l.sequence", KeyKind::REQUIRED}}, 1, 1, 0};
const ArgumentForm UNITS = {{{"sequence", KeyKind::REQUIRED}}, 1, 1, 0};
const ArgumentForm TIME = {{{"time", KeyKind::REQUIRED}}, 1, 1, 0};
// With TAKES_PAYLOAD, the array item ["udp.send", "abc"] becomes the arguments ["text", "abc"].
// The item ["udp.send", "raw", "abc"] is passed through unchanged.
const ArgumentForm PAYLOAD = {{{"p.type", KeyKind::REQUIRED}, {"p.value", KeyKind::REQUIRED}}, 2, 2, TAKES_PAYLOAD};
// The first key has no name because its argument is the [begin, end, step?] array built from three
// separate object keys.
const ArgumentForm COUNTED_LOOP = {
    {{nullptr, KeyKind::CONDITIONS}, {"l.name", KeyKind::REQUIRED}, {"l.sequence", KeyKind::REQUIRED}}, 3, 3, 0};
const ArgumentForm SYSLOG = {
    {{"facility", KeyKind::REQUIRED}, {"severity", KeyKind::REQUIRED}, {"msg", KeyKind::REQUIRED}}, 3, 3, 0};
// BARE_ITEM_IGNORED lets ["sys.print"] with nothing after it do nothing. Without it, the item
// would fail the minimum of one argument.
const ArgumentForm PRINT = {{{"text", KeyKind::REQUIRED}, {"device", KeyKind::OPTIONAL}}, 1, 2, BARE_ITEM_IGNORED};
// The two optional keys keep their positions. An object with "q.name" and "r.authorities" gives
// [name, null, authorities] and a count of 3, so the handler's optional(1) yields null.
const ArgumentForm DNS = {
    {{"q.name", KeyKind::REQUIRED}, {"r.answers", KeyKind::OPTIONAL}, {"r.authorities", KeyKind::OPTIONAL}}, 1, 3, 0};

// Arguments gathered from an item, pointing into the item (or at the
// values kept here for the ones an item form supplies itself).
struct Arguments {
    // Entries point either into the item being run or at textType or conditions in this struct. An
    // Arguments value must therefore outlive the runOperation call that reads them.
    const orrin::JsonValue* values[MAX_ARGS] = {};
    uint32_t count = 0;
    orrin::JsonValue textType{"text"};
    orrin::JsonValue conditions;

    // There is no bound check here. doArrayItem checks the total against MAX_ARGS before adding,
    // and doObjectItem adds at most one value per key slot.
    void add(const orrin::JsonValue* value) { values[count++] = value; }
};

// The arguments an operation's handler receives, already counted against
// its form.
struct Call {
    uint32_t argc;
    const orrin::JsonValue** args;

    // Handlers use this only below their form's minArgs, which runOperation has already verified.
    // Those entries are never null, because array elements and required keys always give a value.
    const orrin::JsonValue& operator[](uint32_t index) const { return *args[index]; }
    // An optional argument, or null when it is absent.
    const orrin::JsonValue* optional(uint32_t index) const { return index < argc ? args[index] : nullptr; }
};

// The table's lambdas capture nothing, so they convert to this plain function pointer.
typedef void (*Handler)(UnitProcessor& unit, const Call& call);

// doOperation also raises this for a code that has no row, and the message then names "unknown".
[[noreturn]] void raiseInvalidArgs(const char* name)
{
    ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", name);
}

// Both doOperations overloads raise this for any value that is not a string, array or object.
[[noreturn]] void raiseNotItem()
{
    ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "JSON object or array is required for 'session' operation.");
}

// Gathers the bounds of the object form into [begin, end, step?].
void gatherConditions(const orrin::JsonObject& item, orrin::JsonValue& conditions)
{
    orrin::JsonArray bounds;
    // getValue on a missing "l.begin" or "l.end" raises the accessor's error, so both bounds are
    // required. The array holds 2 elements, or 3 when "l.step" is present.
    bounds.refValues().add(item.getValue("l.begin"));
    bounds.refValues().add(item.getValue("l.end"));
    if (const orrin::JsonValue* step = item.findValue("l.step"))
        bounds.refValues().add(*step);
    conditions.setArray(bounds);
}

} // namespace

// One entry per spelling of an operation. The name is matched against scripts, the code is used by
// doOperation, the form checks arguments, and the handler does the work.
struct UnitProcessor::OperationRow {
    const char* name;
    uint32_t code;
    const ArgumentForm* form;
    // Null for the operations that do nothing, whatever their arguments.
    Handler handler;
};

// Looked up from the top; the empty name and "comment" share a code, and the
// DNS rows stand before the system rows although their codes are higher.
const UnitProcessor::OperationRow UnitProcessor::OPERATION_TABLE[] = {
    {"none", 0, &NO_ARGUMENTS, nullptr},
    {"for", 1, &COUNTED_LOOP,
     [](UnitProcessor& u, const Call& c) {
         // doOperations is overloaded, so the cast to BodyOperation selects the overload this loop
         // body calls.
         u.forOperation(c[0], c[1], c[2], static_cast<BodyOperation>(&UnitProcessor::doOperations));
     }},
    {"loop", 2, &SEQUENCE,
     [](UnitProcessor& u, const Call& c) {
         u.endlessLoop(static_cast<BodyOperation>(&UnitProcessor::doOperations), c[0]);
     }},
    {"for.session", 3, &COUNTED_LOOP,
     [](UnitProcessor& u, const Call& c) {
         u.forOperation(c[0], c[1], c[2], &UnitProcessor::doSessionOperations);
     }},
    {"loop.session", 4, &SEQUENCE,
     [](UnitProcessor& u, const Call& c) { u.endlessLoop(&UnitProcessor::doSessionOperations, c[0]); }},
    {"for.process", 5, &COUNTED_LOOP,
     [](UnitProcessor& u, const Call& c) { u.forProcessOperation(c[0], c[1], c[2]); }},
    {"loop.process", 6, &SEQUENCE,
     [](UnitProcessor& u, const Call& c) { u.endlessLoop(&UnitProcessor::processOperation, c[0]); }},
    {"", 7, &NO_ARGUMENTS, nullptr},
    {"comment", 7, &NO_ARGUMENTS, nullptr},
    {"process", 8, &UNITS, [](UnitProcessor& u, const Call& c) { u.processOperation(c[0]); }},
    {"session.new", 9, &NO_ARGUMENTS, [](UnitProcessor& u, const Call&) { u.newSession(); }},
    {"udp.send", 10, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) { u.udpOperation(orrin::IpPacketsRebuilder::CLIENT, c[0], c[1]); }},
    {"udp.recv", 11, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) { u.udpOperation(orrin::IpPacketsRebuilder::SERVER, c[0], c[1]); }},
    {"tcp.syn.stateless", 12, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::synStateless(u); }},
    {"tcp.syn+synack.stateless", 13, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::synSynackStateless(u); }},
    {"tcp.handshake", 14, &NO_ARGUMENTS, [](UnitProcessor& u, const Call&) { UnitTcpOperations::handshake(u); }},
    {"tcp.handshake.stateless", 15, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::handshakeStateless(u); }},
    {"tcp.send", 16, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         // The stateful and stateless send rows, and the recv rows below, share this one call. The
         // boolean is true for the stateful rows and false for ".stateless". A recv uses the
         // SERVER side instead of CLIENT.
         UnitTcpOperations::send(u, orrin::IpPacketsRebuilder::CLIENT, true, c[0], c[1]);
     }},
    {"tcp.send.stateless", 17, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         UnitTcpOperations::send(u, orrin::IpPacketsRebuilder::CLIENT, false, c[0], c[1]);
     }},
    {"tcp.recv", 18, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         UnitTcpOperations::send(u, orrin::IpPacketsRebuilder::SERVER, true, c[0], c[1]);
     }},
    {"tcp.recv.stateless", 19, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         UnitTcpOperations::send(u, orrin::IpPacketsRebuilder::SERVER, false, c[0], c[1]);
     }},
    {"tcp.shutdown", 20, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::shutdown(u, orrin::IpPacketsRebuilder::CLIENT); }},
    {"tcp.shutdown.stateless", 21, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) {
         UnitTcpOperations::shutdownStateless(u, orrin::IpPacketsRebuilder::CLIENT);
     }},
    {"tcp.shutdown-by-peer", 22, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::shutdown(u, orrin::IpPacketsRebuilder::SERVER); }},
    {"tcp.shutdown.shutdown-by-peer.stateless", 23, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) {
         UnitTcpOperations::shutdownStateless(u, orrin::IpPacketsRebuilder::SERVER);
     }},
    {"tcp.clear.state", 24, &NO_ARGUMENTS, [](UnitProcessor& u, const Call&) { UnitTcpOperations::clearState(u); }},
    {"ssl.handshake", 25, &NO_ARGUMENTS, [](UnitProcessor& u, const Call&) { UnitTcpOperations::sslHandshake(u); }},
    {"ssl.send", 26, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         // ssl.recv is sslSend from the SERVER side.
         UnitTcpOperations::sslSend(u, orrin::IpPacketsRebuilder::CLIENT, c[0], c[1]);
     }},
    {"ssl.recv", 27, &PAYLOAD,
     [](UnitProcessor& u, const Call& c) {
         UnitTcpOperations::sslSend(u, orrin::IpPacketsRebuilder::SERVER, c[0], c[1]);
     }},
    {"ssl.shutdown", 28, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::sslShutdown(u, orrin::IpPacketsRebuilder::CLIENT); }},
    {"ssl.shutdown-by-peer", 29, &NO_ARGUMENTS,
     [](UnitProcessor& u, const Call&) { UnitTcpOperations::sslShutdown(u, orrin::IpPacketsRebuilder::SERVER); }},
    {"dns.q.a", 35, &DNS,
     [](UnitProcessor& u, const Call& c) { u.dnsOperation(DNS_TYPE_A, c[0], c.optional(1), c.optional(2)); }},
    {"dns.q.aaaa", 36, &DNS,
     [](UnitProcessor& u, const Call& c) { u.dnsOperation(DNS_TYPE_AAAA, c[0], c.optional(1), c.optional(2)); }},
    {"dns.q.txt", 37, &DNS,
     [](UnitProcessor& u, const Call& c) { u.dnsOperation(DNS_TYPE_TXT, c[0], c.optional(1), c.optional(2)); }},
    {"sys.time.drift", 30, &TIME,
     [](UnitProcessor& u, const Call& c) { u.context.etherWriter->drift(u.toUintFromJval(c[0])); }},
    {"sys.time.sleep", 31, &TIME,
     [](UnitProcessor& u, const Call& c) { StopRequest::sleep(u.toUintFromJval(c[0])); }},
    {"sys.print", 32, &PRINT, [](UnitProcessor& u, const Call& c) { u.printOperation(c[0], c.optional(1)); }},
    {"sys.log.syslog", 33, &SYSLOG,
     [](UnitProcessor& u, const Call& c) { u.syslogOperation(true, c[0], c[1], c[2]); }},
    {"sys.log.syslog.noheader", 34, &SYSLOG,
     [](UnitProcessor& u, const Call& c) { u.syslogOperation(false, c[0], c[1], c[2]); }},
};

// This is a linear scan from the top, and the first match wins. The empty name therefore resolves
// to the row coded 7 before "comment" is reached.
const UnitProcessor::OperationRow* UnitProcessor::findOperation(const orrin::String& name)
{
    for (const OperationRow& row : OPERATION_TABLE) {
        if (name.equals(row.name))
            return &row;
    }
    return nullptr;
}

// Codes are shared, so code 7 finds the "" row first and toOperationName(7) returns the empty
// string, not "comment".
const UnitProcessor::OperationRow* UnitProcessor::findOperation(OPERATION op)
{
    for (const OperationRow& row : OPERATION_TABLE) {
        if (row.code == op)
            return &row;
    }
    return nullptr;
}

UnitProcessor::OPERATION UnitProcessor::toOperation(const orrin::String& name)
{
    const OperationRow* row = findOperation(name);
    // A name with no row maps to OP_UNKNOWN instead of raising.
    return row != nullptr ? static_cast<OPERATION>(row->code) : OP_UNKNOWN;
}

const char* UnitProcessor::toOperationName(OPERATION op)
{
    const OperationRow* row = findOperation(op);
    return row != nullptr ? row->name : "unknown";
}

// Items run in order, and an exception from one item propagates and skips the remaining items. A
// string item runs nothing, so it can serve as an inline comment.
void UnitProcessor::doOperations(const orrin::JsonValueL& items)
{
    for (const orrin::JsonValue& item : items) {
        switch (item.getType()) {
        case orrin::JsonValue::TYPE_STRING:
            break;
        case orrin::JsonValue::TYPE_ARRAY:
            doArrayItem(item);
            break;
        case orrin::JsonValue::TYPE_OBJECT:
            doObjectItem(item.refObject());
            break;
        default:
            raiseNotItem();
        }
    }
}

// An array is read as a list of items, not as one array item. Passing ["sys.print", "hi"] here
// yields two strings and runs nothing. A single object runs as one item.
void UnitProcessor::doOperations(const orrin::JsonValue& sequence)
{
    switch (sequence.getType()) {
    case orrin::JsonValue::TYPE_ARRAY:
        doOperations(sequence.refValues());
        break;
    case orrin::JsonValue::TYPE_OBJECT:
        doObjectItem(sequence.refObject());
        break;
    case orrin::JsonValue::TYPE_STRING:
        break;
    default:
        raiseNotItem();
    }
}

const UnitProcessor::OperationRow* UnitProcessor::lookUpOperation(const orrin::JsonValue& nameValue,
                                                                  bool objectForm)
{
    // Variables are expanded in the name before the lookup, so the name of an operation can come
    // from a variable.
    orrin::String name = expandVariables(refVariables(), nameValue.toString());
    const OperationRow* row = findOperation(name);
    // An unknown name is reported on stderr and returns null, so the caller skips the item instead
    // of failing the whole sequence.
    if (row == nullptr) {
        if (objectForm) {
            const orrin::cstring text = name;
            orrin::crt::fdprintf(2, "IGNORED: Unknown operation: %a\n", &text);
        } else {
            orrin::crt::fdprintf(2, "IGNORED: Unknown operation: %s\n", name.c_str());
        }
    }
    return row;
}

void UnitProcessor::doArrayItem(const orrin::JsonValue& item)
{
    const orrin::JsonValueL& elements = item.refValues();
    // An empty array has no name and is skipped.
    if (elements.empty())
        return;
    const OperationRow* row = lookUpOperation(elements.front(), false);
    // Rows without a handler ("none", "" and "comment") return before any argument counting, so
    // whatever follows their name is never checked.
    if (row == nullptr || row->handler == nullptr)
        return;
    try {
        const uint32_t given = static_cast<uint32_t>(elements.size() - 1);
        if (given == 0 && (row->form->flags & BARE_ITEM_IGNORED) != 0)
            return;
        Arguments args;
        if (given == 1 && (row->form->flags & TAKES_PAYLOAD) != 0)
            args.add(&args.textType);
        // This guard keeps add within values[MAX_ARGS]. For example, ["sys.print", a, b, c, d] has
        // 4 given arguments, exceeds 3, and raises the invalid-args error.
        if (args.count + given > MAX_ARGS)
            raiseInvalidArgs(row->name);
        auto it = elements.begin();
        // The loop starts past the first element, which is the operation name.
        for (++it; it != elements.end(); ++it)
            args.add(&*it);
        // Arguments are placed by position only, and runOperation checks their count against the
        // form.
        runOperation(*row, args.count, args.values);
    } catch (const orrin::exception& e) {
        // The error is raised again with the operation name as a prefix. The original error code
        // is kept, so "sys.print: <message>" still carries the code thrown inside.
        ORRIN_RAISEF(e.getCode(), "%s: %s", row->name, e.what());
    }
}

void UnitProcessor::doObjectItem(const orrin::JsonObject& item)
{
    // The "op" lookup is outside the try, so a missing "op" raises the accessor's error without an
    // operation-name prefix.
    const OperationRow* row = lookUpOperation(item.getValue("op"), true);
    if (row == nullptr || row->handler == nullptr)
        return;
    try {
        Arguments args;
        // Each key has its own position, so an optional key that is absent
        // leaves a null argument rather than moving the next one up; only
        // absent keys at the end shorten the count.
        uint32_t count = 0;
        for (const ArgumentKey& key : row->form->keys) {
            if (key.kind == KeyKind::CONDITIONS) {
                // The conditions array is rebuilt into args.conditions, and the pointer added next
                // refers to that member.
                gatherConditions(item, args.conditions);
                args.add(&args.conditions);
            } else if (key.name == nullptr) {
                break;
            } else if (key.kind == KeyKind::OPTIONAL) {
                args.add(item.findValue(key.name));
            } else {
                args.add(&item.getValue(key.name));
            }
            // For DNS with only "q.name", the values are [name, null, null] and count stays 1.
            // Adding "r.authorities" raises the count to 3 while the middle entry stays null.
            if (args.values[args.count - 1] != nullptr)
                count = args.count;
        }
        // The trailing-present count is passed, not args.count, so absent optional keys at the end
        // do not count against maxArgs.
        runOperation(*row, count, args.values);
    } catch (const orrin::exception& e) {
        ORRIN_RAISEF(e.getCode(), "%s: %s", row->name, e.what());
    }
}

// Runs an operation chosen by code with arguments prepared by the caller, without any item form.
void UnitProcessor::doOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    const OperationRow* row = findOperation(op);
    // An unknown code has no row, and the error names it as "unknown".
    if (row == nullptr)
        raiseInvalidArgs(toOperationName(op));
    // Rows without a handler accept any arguments, because the count check in runOperation is
    // skipped for them.
    if (row->handler != nullptr)
        runOperation(*row, argc, args);
}

// This is the only count check shared by both item forms and by doOperation. For example, "for"
// needs exactly 3 arguments and "sys.print" accepts 1 or 2.
void UnitProcessor::runOperation(const OperationRow& row, uint32_t argc, const orrin::JsonValue** args)
{
    if (argc < row.form->minArgs || argc > row.form->maxArgs)
        raiseInvalidArgs(row.name);
    // Call wraps the caller's pointer array, which must stay valid until the handler returns.
    row.handler(*this, Call{argc, args});
}

} // namespace vexal
