#ifndef VEXAL_UNIT_PROCESSOR_H
#define VEXAL_UNIT_PROCESSOR_H

#include "vexal_tcp_operations_host.h"
#include "vexal_tcp_writer.h"
#include "vexal_unit_context.h"
#include "vexal_unit_values.h"

#include "orrin_bytes.h"
#include "orrin_dns_resource_record.h"
#include "orrin_inet_if_addr.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_json_object.h"
#include "orrin_json_value.h"
#include "orrin_runnable.h"
#include "orrin_string.h"

#include <cstdint>

namespace vexal {

// Interprets one unit: a JSON object naming a simulated client and server
// ("client", "server", "eth.src", "eth.dst"), its variables
// ("environment"), its pacing ("controls") and the operations of their
// conversation ("sequence"). Its creator (the engine, a units processor or a
// parent unit's "process") hands it its context and runs it once, inline or
// on a pool thread.
//
// The frame builder is created at the first operation that needs it, from
// the endpoints: the client's port is the one written (noted in the run's
// ClientPortRegistry, so that drawn ports avoid it) or one drawn per session
// (UnitTcpOperations::drawClientPort); MACs come from the unit, the
// command line, a parent unit, or are derived from an MD5 digest of the
// client's address and of the server's address or of the gateway that
// leads to it. Creating it publishes VEXAL_CLIENT_IP, VEXAL_CLIENT_PORT,
// VEXAL_SERVER_IP, VEXAL_SERVER_PORT, VEXAL_CLIENT_MAC and VEXAL_SERVER_MAC.
//
// Errors of an operation end the unit; they are raised again with the same
// code as "<operation name>: <message>", once per nesting level, and, when
// the context names where the unit starts, as "<script>: line <n>: ..."
// once more when they leave the unit. Used by one thread.
class UnitProcessor : public orrin::Runnable, public UnitValues, public TcpOperationsHost {
public:
    // Operation codes are those of the operation table (0 to 37);
    // OP_UNKNOWN stands for a name not in the table.
    enum OPERATION : uint32_t { OP_UNKNOWN = 38 };

    // The body run in each round of a loop.
    typedef void (UnitProcessor::*BodyOperation)(const orrin::JsonValue&);

    // The unit object and what it inherits. The context's writer gets a
    // UnitEtherWriter of the unit's own in front of it, so every unit has a
    // throttle of its own.
    UnitProcessor(const UnitContext& context, const orrin::JsonObject& unit);
    ~UnitProcessor() override;

    // The context as the unit holds it: its own writer, and its base
    // environment with the variables of the named loops now running.
    const UnitContext& getContext() const { return context; }

    // The whole unit: variables, controls, the sequence, then the close of
    // the last session. With UnitContext::FLAG_POOL_TASK a std::exception
    // is printed as "ERROR: %s\n" on standard error before it passes on.
    void run() override;

    // TcpOperationsHost: the frame builder (created on first use), the TCP
    // writer of the current session, the written client port and the
    // unit's values.
    orrin::IpPacketsRebuilderPtr getPacketsRebuilder() override;
    orrin::IpPacketsRebuilderPtr findPacketsRebuilder() override { return rebuilder; }
    TcpWriterPtr getTcpWriter() override;
    TcpWriterPtr findTcpWriter() override { return tcpWriter; }
    void releaseTcpWriter() override { tcpWriter.release(); }
    int32_t getWrittenClientPort() const override { return clientPort; }
    UnitValues& refUnitValues() override { return *this; }

    // Closes the current session (TCP shutdown from the client when one is
    // open) and moves an unwritten client port to a new one.
    void newSession();

    // The code of the first table row whose name equals the text exactly,
    // OP_UNKNOWN when none does; the name of the first row with the code,
    // "unknown" when none has it.
    static OPERATION toOperation(const orrin::String& name);
    static const char* toOperationName(OPERATION op);

    // Interprets a list of items in order. A string item is a comment; an
    // array item is [name, arguments...]; an object item has "op" and named
    // arguments. A name not in the table prints "IGNORED: Unknown operation:
    // ..." on standard error and is skipped. Any other item raises
    // orrin::ErrorCode::MALFORMED_DATA "JSON object or array is required for
    // 'session' operation.".
    void doOperations(const orrin::JsonValueL& items);
    // An array: its elements; an object: that one item; a string: nothing;
    // another type raises as above.
    void doOperations(const orrin::JsonValue& sequence);
    // doOperations, then newSession.
    void doSessionOperations(const orrin::JsonValue& sequence);
    // Executes one operation; an argument count outside the operation's
    // range raises orrin::ErrorCode::ILLEGAL_STATE "Invalid args for '%s'
    // operation.". An optional argument that is absent is a null pointer.
    void doOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);

    // Child units: an object is run inline as a unit of its own that
    // inherits this unit's base variables, syslog client, gateways, writer,
    // default MACs and endpoint texts; an array runs each element in turn.
    void processOperation(const orrin::JsonValue& units);

    // DNS query types of the "dns.q.*" operations.
    static constexpr uint16_t DNS_TYPE_A = 1;
    static constexpr uint16_t DNS_TYPE_TXT = 16;
    static constexpr uint16_t DNS_TYPE_AAAA = 28;

    // DNS records for the query name from a JSON description: an array of
    // descriptions, an object with "a", "aaaa" and "txt", or a string read
    // by the query type. Bad descriptions raise
    // orrin::ErrorCode::MALFORMED_DATA.
    orrin::DnsResourceRecordL makeDnsRecords(const orrin::String& name, const orrin::JsonValue& value,
                                              uint16_t queryType) const;
    orrin::DnsResourceRecordL makeDnsARecords(const orrin::String& name, const orrin::JsonValue& value) const;
    orrin::DnsResourceRecordL makeDnsAAAARecords(const orrin::String& name, const orrin::JsonValue& value) const;
    orrin::DnsResourceRecordL makeDnsTXTRecord(const orrin::String& name, const orrin::JsonValue& value) const;

private:
    // One row of the operation table: name, code, argument form, handler.
    struct OperationRow;
    static const OperationRow OPERATION_TABLE[];
    // The first row of the name or of the code; null when there is none.
    static const OperationRow* findOperation(const orrin::String& name);
    static const OperationRow* findOperation(OPERATION op);

    // Gathers the arguments of an array or object item and runs it; errors
    // are raised again as "<name>: <message>".
    void doArrayItem(const orrin::JsonValue& item);
    void doObjectItem(const orrin::JsonObject& item);
    // The row of an item's name (expanded); null after printing the IGNORED
    // line (the object form prints the name as a span).
    const OperationRow* lookUpOperation(const orrin::JsonValue& nameValue, bool objectForm);
    // Checks the argument count against the row, then runs its handler.
    void runOperation(const OperationRow& row, uint32_t argc, const orrin::JsonValue** args);

    // Handlers used by the table.
    //
    // The counted loop: conditions [begin, end, step?] (2 or 3 elements, else
    // orrin::ErrorCode::MALFORMED_DATA "Too few/many conditions in the
    // statement."), loop name, body. A named loop publishes its counter as a
    // variable to the unit and to the child units it starts, and restores
    // both maps when it ends normally. A counter that would leave the 64-bit
    // range ends the loop; a step of zero or below with begin below end never
    // ends, like "loop".
    void forOperation(const orrin::JsonValue& conditions, const orrin::JsonValue& name,
                      const orrin::JsonValue& sequence, BodyOperation body);
    // "for" over a "process" of the units.
    void forProcessOperation(const orrin::JsonValue& conditions, const orrin::JsonValue& name,
                             const orrin::JsonValue& units);
    void endlessLoop(BodyOperation body, const orrin::JsonValue& sequence);
    void udpOperation(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::JsonValue& type,
                      const orrin::JsonValue& value);
    // Answers and authorities are optional (null when absent).
    void dnsOperation(uint16_t queryType, const orrin::JsonValue& name, const orrin::JsonValue* answers,
                      const orrin::JsonValue* authorities);
    void printOperation(const orrin::JsonValue& text, const orrin::JsonValue* device);
    void syslogOperation(bool withHeader, const orrin::JsonValue& facility, const orrin::JsonValue& severity,
                         const orrin::JsonValue& message);

    // The whole unit, without the error line of a pool task.
    void runUnit();
    // The unit's variables from its "environment" over the base ones.
    void setUpVariables();
    // The endpoint or MAC text of the unit's key, else the default text
    // (not expanded); null when neither is there.
    orrin::String findEndpointText(const char* key, const orrin::String& defaultText) const;
    orrin::Bytes chooseClientMac(const orrin::Bytes& clientAddr);
    orrin::Bytes chooseServerMac(const orrin::InetIfAddr& clientNet, const orrin::Bytes& serverAddr);
    void publishEndpoint(const char* ipName, const char* portName, const orrin::Bytes& addr, uint16_t port);

    UnitContext context;
    int32_t clientPort;
    orrin::IpPacketsRebuilderPtr rebuilder;
    TcpWriterPtr tcpWriter;
    orrin::JsonObject unit;
    // A UDP payload larger than one datagram was cut and reported.
    bool udpCutReported;
};

typedef orrin::smart_ptr<UnitProcessor> UnitProcessorPtr;

} // namespace vexal

#endif
