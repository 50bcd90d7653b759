// The operation table of a unit's sequence, the three item forms and the
// dispatch of one operation with its argument checks.
#include "vexal_unit_processor.h"

#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_system.h"

namespace vexal {

namespace {

struct OperationRow {
    UnitProcessor::OPERATION code;
    const char* name;
};

// Looked up from the top; the empty name and "comment" share a code, and the
// DNS rows stand before the system rows.
const OperationRow OPERATION_TABLE[] = {
    {UnitProcessor::OP_NONE, "none"},
    {UnitProcessor::OP_FOR, "for"},
    {UnitProcessor::OP_LOOP, "loop"},
    {UnitProcessor::OP_FOR_SESSION, "for.session"},
    {UnitProcessor::OP_LOOP_SESSION, "loop.session"},
    {UnitProcessor::OP_FOR_PROCESS, "for.process"},
    {UnitProcessor::OP_LOOP_PROCESS, "loop.process"},
    {UnitProcessor::OP_COMMENT, ""},
    {UnitProcessor::OP_COMMENT, "comment"},
    {UnitProcessor::OP_PROCESS, "process"},
    {UnitProcessor::OP_SESSION_NEW, "session.new"},
    {UnitProcessor::OP_UDP_SEND, "udp.send"},
    {UnitProcessor::OP_UDP_RECV, "udp.recv"},
    {UnitProcessor::OP_TCP_SYN_STATELESS, "tcp.syn.stateless"},
    {UnitProcessor::OP_TCP_SYN_SYNACK_STATELESS, "tcp.syn+synack.stateless"},
    {UnitProcessor::OP_TCP_HANDSHAKE, "tcp.handshake"},
    {UnitProcessor::OP_TCP_HANDSHAKE_STATELESS, "tcp.handshake.stateless"},
    {UnitProcessor::OP_TCP_SEND, "tcp.send"},
    {UnitProcessor::OP_TCP_SEND_STATELESS, "tcp.send.stateless"},
    {UnitProcessor::OP_TCP_RECV, "tcp.recv"},
    {UnitProcessor::OP_TCP_RECV_STATELESS, "tcp.recv.stateless"},
    {UnitProcessor::OP_TCP_SHUTDOWN, "tcp.shutdown"},
    {UnitProcessor::OP_TCP_SHUTDOWN_STATELESS, "tcp.shutdown.stateless"},
    {UnitProcessor::OP_TCP_SHUTDOWN_BY_PEER, "tcp.shutdown-by-peer"},
    {UnitProcessor::OP_TCP_SHUTDOWN_BY_PEER_STATELESS, "tcp.shutdown.shutdown-by-peer.stateless"},
    {UnitProcessor::OP_TCP_CLEAR_STATE, "tcp.clear.state"},
    {UnitProcessor::OP_SSL_HANDSHAKE, "ssl.handshake"},
    {UnitProcessor::OP_SSL_SEND, "ssl.send"},
    {UnitProcessor::OP_SSL_RECV, "ssl.recv"},
    {UnitProcessor::OP_SSL_SHUTDOWN, "ssl.shutdown"},
    {UnitProcessor::OP_SSL_SHUTDOWN_BY_PEER, "ssl.shutdown-by-peer"},
    {UnitProcessor::OP_DNS_Q_A, "dns.q.a"},
    {UnitProcessor::OP_DNS_Q_AAAA, "dns.q.aaaa"},
    {UnitProcessor::OP_DNS_Q_TXT, "dns.q.txt"},
    {UnitProcessor::OP_SYS_TIME_DRIFT, "sys.time.drift"},
    {UnitProcessor::OP_SYS_TIME_SLEEP, "sys.time.sleep"},
    {UnitProcessor::OP_SYS_PRINT, "sys.print"},
    {UnitProcessor::OP_SYS_LOG_SYSLOG, "sys.log.syslog"},
    {UnitProcessor::OP_SYS_LOG_SYSLOG_NOHEADER, "sys.log.syslog.noheader"},
};

// The most arguments any item form gathers.
constexpr uint32_t MAX_ARGS = 3;

// Arguments gathered from an item, pointing into the item (or at the
// values kept here for the ones an item form supplies itself).
struct Arguments {
    const orrin::JsonValue* values[MAX_ARGS];
    uint32_t count = 0;
    orrin::JsonValue textType{"text"};
    orrin::JsonValue conditions;

    void add(const orrin::JsonValue* value) { values[count++] = value; }
};

bool takesPayload(UnitProcessor::OPERATION op)
{
    switch (op) {
    case UnitProcessor::OP_UDP_SEND:
    case UnitProcessor::OP_UDP_RECV:
    case UnitProcessor::OP_TCP_SEND:
    case UnitProcessor::OP_TCP_SEND_STATELESS:
    case UnitProcessor::OP_TCP_RECV:
    case UnitProcessor::OP_TCP_RECV_STATELESS:
    case UnitProcessor::OP_SSL_SEND:
    case UnitProcessor::OP_SSL_RECV:
        return true;
    default:
        return false;
    }
}

[[noreturn]] void raiseInvalidArgs(UnitProcessor::OPERATION op)
{
    ORRIN_RAISEF(orrin::ErrorCode::ILLEGAL_STATE, "Invalid args for '%s' operation.", UnitProcessor::toOperationName(op));
}

[[noreturn]] void raiseNotItem()
{
    ORRIN_RAISE(orrin::ErrorCode::MALFORMED_DATA, "JSON object or array is required for 'session' operation.");
}

// The argument keys of the object form, in argument order; a null entry
// ends the list, an optional key is marked.
struct ObjectKey {
    const char* name;
    bool optional;
};

const ObjectKey NO_KEYS[] = {{nullptr, false}};
const ObjectKey SEQUENCE_KEYS[] = {{"l.sequence", false}, {nullptr, false}};
const ObjectKey PROCESS_KEYS[] = {{"sequence", false}, {nullptr, false}};
const ObjectKey TIME_KEYS[] = {{"time", false}, {nullptr, false}};
const ObjectKey PAYLOAD_KEYS[] = {{"p.type", false}, {"p.value", false}, {nullptr, false}};
const ObjectKey SYSLOG_KEYS[] = {
    {"facility", false}, {"severity", false}, {"msg", false}, {nullptr, false}};
const ObjectKey PRINT_KEYS[] = {{"text", false}, {"device", true}, {nullptr, false}};
const ObjectKey DNS_KEYS[] = {
    {"q.name", false}, {"r.answers", true}, {"r.authorities", true}, {nullptr, false}};

} // namespace

UnitProcessor::OPERATION UnitProcessor::toOperation(const orrin::String& name)
{
    for (const OperationRow& row : OPERATION_TABLE) {
        if (name.equals(row.name))
            return row.code;
    }
    return OP_UNKNOWN;
}

const char* UnitProcessor::toOperationName(OPERATION op)
{
    for (const OperationRow& row : OPERATION_TABLE) {
        if (row.code == op)
            return row.name;
    }
    return "unknown";
}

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

UnitProcessor::OPERATION UnitProcessor::lookUpOperation(const orrin::JsonValue& nameValue, bool objectForm)
{
    orrin::String name = expandVariables(refVariables(), nameValue.toString());
    OPERATION op = toOperation(name);
    if (op == OP_UNKNOWN) {
        if (objectForm) {
            const orrin::cstring text = name;
            orrin::crt::fdprintf(2, "IGNORED: Unknown operation: %a\n", &text);
        } else {
            orrin::crt::fdprintf(2, "IGNORED: Unknown operation: %s\n", name.c_str());
        }
    }
    return op;
}

void UnitProcessor::doArrayItem(const orrin::JsonValue& item)
{
    const orrin::JsonValueL& elements = item.refValues();
    if (elements.empty())
        return;
    OPERATION op = lookUpOperation(elements.front(), false);
    if (op == OP_UNKNOWN)
        return;
    try {
        Arguments args;
        const uint32_t given = static_cast<uint32_t>(elements.size() - 1);
        if (op == OP_NONE || op == OP_COMMENT)
            return;
        if (op == OP_SYS_PRINT && given == 0)
            return;
        if (given > MAX_ARGS)
            raiseInvalidArgs(op);
        if (takesPayload(op) && given == 1)
            args.add(&args.textType);
        auto it = elements.begin();
        for (++it; it != elements.end(); ++it)
            args.add(&*it);
        doOperation(op, args.count, args.values);
    } catch (const orrin::exception& e) {
        ORRIN_RAISEF(e.getCode(), "%s: %s", toOperationName(op), e.what());
    }
}

void UnitProcessor::doObjectItem(const orrin::JsonObject& item)
{
    OPERATION op = lookUpOperation(item.getValue("op"), true);
    if (op == OP_UNKNOWN)
        return;
    try {
        Arguments args;
        const ObjectKey* keys = NO_KEYS;
        switch (op) {
        case OP_NONE:
        case OP_COMMENT:
            return;
        case OP_LOOP:
        case OP_LOOP_SESSION:
        case OP_LOOP_PROCESS:
            keys = SEQUENCE_KEYS;
            break;
        case OP_PROCESS:
            keys = PROCESS_KEYS;
            break;
        case OP_SYS_TIME_DRIFT:
        case OP_SYS_TIME_SLEEP:
            keys = TIME_KEYS;
            break;
        case OP_SYS_LOG_SYSLOG:
        case OP_SYS_LOG_SYSLOG_NOHEADER:
            keys = SYSLOG_KEYS;
            break;
        case OP_SYS_PRINT:
            keys = PRINT_KEYS;
            break;
        case OP_DNS_Q_A:
        case OP_DNS_Q_AAAA:
        case OP_DNS_Q_TXT:
            keys = DNS_KEYS;
            break;
        case OP_FOR:
        case OP_FOR_SESSION:
        case OP_FOR_PROCESS: {
            // The bounds are gathered into a conditions array in the order
            // begin, end, step.
            orrin::JsonArray conditions;
            conditions.refValues().add(item.getValue("l.begin"));
            conditions.refValues().add(item.getValue("l.end"));
            if (const orrin::JsonValue* step = item.findValue("l.step"))
                conditions.refValues().add(*step);
            args.conditions.setArray(conditions);
            args.add(&args.conditions);
            args.add(&item.getValue("l.name"));
            args.add(&item.getValue("l.sequence"));
            break;
        }
        default:
            keys = takesPayload(op) ? PAYLOAD_KEYS : NO_KEYS;
            break;
        }
        for (const ObjectKey* key = keys; key->name != nullptr; ++key) {
            if (key->optional) {
                if (const orrin::JsonValue* value = item.findValue(key->name))
                    args.add(value);
            } else {
                args.add(&item.getValue(key->name));
            }
        }
        doOperation(op, args.count, args.values);
    } catch (const orrin::exception& e) {
        ORRIN_RAISEF(e.getCode(), "%s: %s", toOperationName(op), e.what());
    }
}

void UnitProcessor::doOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args)
{
    switch (op) {
    case OP_NONE:
    case OP_COMMENT:
        return;
    case OP_FOR:
        forOperation(op, argc, args, static_cast<BodyOperation>(&UnitProcessor::doOperations));
        return;
    case OP_FOR_SESSION:
        if (argc != 3)
            raiseInvalidArgs(op);
        forOperation(op, argc, args, &UnitProcessor::doSessionOperations);
        return;
    case OP_FOR_PROCESS:
    case OP_LOOP:
    case OP_LOOP_SESSION:
    case OP_LOOP_PROCESS:
        loopOperation(op, argc, args);
        return;
    case OP_PROCESS:
        if (argc != 1)
            raiseInvalidArgs(op);
        processOperation(*args[0]);
        return;
    case OP_SESSION_NEW:
        if (argc != 0)
            raiseInvalidArgs(op);
        newSession();
        return;
    case OP_UDP_SEND:
    case OP_UDP_RECV:
        udpOperation(op, argc, args);
        return;
    case OP_TCP_SYN_STATELESS:
    case OP_TCP_SYN_SYNACK_STATELESS:
    case OP_TCP_HANDSHAKE:
    case OP_TCP_HANDSHAKE_STATELESS:
    case OP_TCP_SEND:
    case OP_TCP_SEND_STATELESS:
    case OP_TCP_RECV:
    case OP_TCP_RECV_STATELESS:
    case OP_TCP_SHUTDOWN:
    case OP_TCP_SHUTDOWN_STATELESS:
    case OP_TCP_SHUTDOWN_BY_PEER:
    case OP_TCP_SHUTDOWN_BY_PEER_STATELESS:
    case OP_TCP_CLEAR_STATE:
    case OP_SSL_HANDSHAKE:
    case OP_SSL_SEND:
    case OP_SSL_RECV:
    case OP_SSL_SHUTDOWN:
    case OP_SSL_SHUTDOWN_BY_PEER:
        tcpOperation(op, argc, args);
        return;
    case OP_SYS_TIME_DRIFT:
    case OP_SYS_TIME_SLEEP:
        timeOperation(op, argc, args);
        return;
    case OP_SYS_PRINT:
        printOperation(argc, args);
        return;
    case OP_SYS_LOG_SYSLOG:
    case OP_SYS_LOG_SYSLOG_NOHEADER:
        syslogOperation(op, argc, args);
        return;
    case OP_DNS_Q_A:
    case OP_DNS_Q_AAAA:
    case OP_DNS_Q_TXT:
        dnsOperation(op, argc, args);
        return;
    case OP_UNKNOWN:
        break;
    }
    raiseInvalidArgs(op);
}

} // namespace vexal
