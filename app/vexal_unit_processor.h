#ifndef VEXAL_UNIT_PROCESSOR_H
#define VEXAL_UNIT_PROCESSOR_H

#include "vexal_ether_writer.h"
#include "vexal_tcp_operations_host.h"
#include "vexal_tcp_writer.h"
#include "vexal_unit_values.h"

#include "orrin_bytes.h"
#include "orrin_dns_resource_record.h"
#include "orrin_inet_if_addr.h"
#include "orrin_json_object.h"
#include "orrin_json_value.h"
#include "orrin_list.h"
#include "orrin_runnable.h"
#include "orrin_string.h"
#include "orrin_string_params.h"
#include "orrin_syslog_client.h"

#include <cstdint>

namespace vexal {

// Interprets one unit: a JSON object naming a simulated client and server
// ("client", "server", "eth.src", "eth.dst"), its variables
// ("environment"), its pacing ("controls") and the operations of their
// conversation ("sequence"). Its creator (the engine, a units processor or a
// parent unit's "process") configures it with the setters and runs it once,
// inline or on a pool thread.
//
// The frame builder is created at the first operation that needs it, from
// the endpoints: the client's port is the one written or one drawn from
// 10000 to 60000 per session; MACs come from the unit, the command line, a
// parent unit, or are derived from an MD5 digest of the client's address and
// of the server's address or of the gateway that leads to it. Creating it
// publishes VEXAL_CLIENT_IP, VEXAL_CLIENT_PORT, VEXAL_SERVER_IP,
// VEXAL_SERVER_PORT, VEXAL_CLIENT_MAC and VEXAL_SERVER_MAC.
//
// Errors of an operation end the unit; they are raised again with the same
// code as "<operation name>: <message>", once per nesting level. Used by one
// thread.
class UnitProcessor : public orrin::Runnable, public UnitValues, public TcpOperationsHost {
public:
    // Operation codes; OP_UNKNOWN stands for a name not in the table.
    enum OPERATION : uint32_t {
        OP_NONE = 0,
        OP_FOR = 1,
        OP_LOOP = 2,
        OP_FOR_SESSION = 3,
        OP_LOOP_SESSION = 4,
        OP_FOR_PROCESS = 5,
        OP_LOOP_PROCESS = 6,
        OP_COMMENT = 7,
        OP_PROCESS = 8,
        OP_SESSION_NEW = 9,
        OP_UDP_SEND = 10,
        OP_UDP_RECV = 11,
        OP_TCP_SYN_STATELESS = 12,
        OP_TCP_SYN_SYNACK_STATELESS = 13,
        OP_TCP_HANDSHAKE = 14,
        OP_TCP_HANDSHAKE_STATELESS = 15,
        OP_TCP_SEND = 16,
        OP_TCP_SEND_STATELESS = 17,
        OP_TCP_RECV = 18,
        OP_TCP_RECV_STATELESS = 19,
        OP_TCP_SHUTDOWN = 20,
        OP_TCP_SHUTDOWN_STATELESS = 21,
        OP_TCP_SHUTDOWN_BY_PEER = 22,
        OP_TCP_SHUTDOWN_BY_PEER_STATELESS = 23,
        OP_TCP_CLEAR_STATE = 24,
        OP_SSL_HANDSHAKE = 25,
        OP_SSL_SEND = 26,
        OP_SSL_RECV = 27,
        OP_SSL_SHUTDOWN = 28,
        OP_SSL_SHUTDOWN_BY_PEER = 29,
        OP_SYS_TIME_DRIFT = 30,
        OP_SYS_TIME_SLEEP = 31,
        OP_SYS_PRINT = 32,
        OP_SYS_LOG_SYSLOG = 33,
        OP_SYS_LOG_SYSLOG_NOHEADER = 34,
        OP_DNS_Q_A = 35,
        OP_DNS_Q_AAAA = 36,
        OP_DNS_Q_TXT = 37,
        OP_UNKNOWN = 38,
    };

    // The body run in each round of a counted loop.
    typedef void (UnitProcessor::*BodyOperation)(const orrin::JsonValue&);

    // Flag: the unit runs as a pool task and prints its own error line.
    static constexpr uint32_t FLAG_POOL_TASK = 1;

    UnitProcessor();
    ~UnitProcessor() override;

    void setFlags(uint32_t value) { flags = value; }
    uint32_t getFlags() const { return flags; }
    // The variables inherited from the creator (shared copy).
    void setEnvironment(const orrin::StringParams& value) { environment = value; }
    const orrin::StringParams& getEnvironment() const { return environment; }
    void setDefaultEthSrc(const orrin::Bytes& value) { defaultEthSrc = value; }
    void setDefaultEthDst(const orrin::Bytes& value) { defaultEthDst = value; }
    void setResponseInterval(uint32_t ms) { responseInterval = ms; }
    void setSyslogClient(const orrin::SyslogClientPtr& value) { syslogClient = value; }
    void setGateways(const orrin::List<orrin::InetIfAddr>& value);
    // A new UnitEtherWriter over target becomes the unit's writer, so every
    // unit has a throttle of its own in front of its creator's writer.
    void setEtherWriter(const EtherWriterPtr& target);
    const EtherWriterPtr& getEtherWriter() const { return etherWriter; }
    void setUnit(const orrin::JsonObject& value) { unit = value; }

    // The whole unit: variables, controls, the sequence, then the close of
    // the last session. With FLAG_POOL_TASK a std::exception is printed as
    // "ERROR: %s\n" on standard error before it passes on.
    void run() override;

    // TcpOperationsHost: the frame builder (created on first use), the TCP
    // writer of the current session, the written client port and the
    // unit's values.
    orrin::IpPacketsRebuilderPtr getPacketsRebuilder() override;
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
    // ..." on standard error and is skipped. Any other item raises orrin::ErrorCode::MALFORMED_DATA
    // "JSON object or array is required for 'session' operation.".
    void doOperations(const orrin::JsonValueL& items);
    // An array: its elements; an object: that one item; a string: nothing;
    // another type raises as above.
    void doOperations(const orrin::JsonValue& sequence);
    // doOperations, then newSession.
    void doSessionOperations(const orrin::JsonValue& sequence);
    // Executes one operation; an argument count that does not fit raises
    // orrin::ErrorCode::ILLEGAL_STATE "Invalid args for '%s' operation.".
    void doOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);

    // The counted loop: conditions [begin, end, step?], loop name, body. A
    // named loop publishes its counter as a variable to the unit and to the
    // child units it starts, and restores both maps when it ends normally.
    // A counter that would leave the 64-bit range ends the loop.
    void forOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args, BodyOperation body);
    // Child units: an object is run inline as a unit of its own that
    // inherits this unit's base variables, syslog client, gateways, writer,
    // default MACs and endpoint texts; an array runs each element in turn.
    void processOperation(const orrin::JsonValue& units);

    // DNS records for the query name from a JSON description: an array of
    // descriptions, an object with "a", "aaaa" and "txt", or a string read
    // by the query type. Bad descriptions raise orrin::ErrorCode::MALFORMED_DATA.
    orrin::DnsResourceRecordL makeDnsRecords(const orrin::String& name, const orrin::JsonValue& value,
                                              uint16_t queryType) const;
    orrin::DnsResourceRecordL makeDnsARecords(const orrin::String& name, const orrin::JsonValue& value) const;
    orrin::DnsResourceRecordL makeDnsAAAARecords(const orrin::String& name, const orrin::JsonValue& value) const;
    orrin::DnsResourceRecordL makeDnsTXTRecord(const orrin::String& name, const orrin::JsonValue& value) const;

private:
    // Gathers the arguments of an array or object item and runs it; errors
    // are raised again as "<name>: <message>".
    void doArrayItem(const orrin::JsonValue& item);
    void doObjectItem(const orrin::JsonObject& item);
    // The operation of an item's name (expanded); OP_UNKNOWN after printing
    // the IGNORED line (the object form prints the name as a span).
    OPERATION lookUpOperation(const orrin::JsonValue& nameValue, bool objectForm);

    void loopOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);
    void udpOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);
    void tcpOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);
    void dnsOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);
    void timeOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);
    void printOperation(uint32_t argc, const orrin::JsonValue** args);
    void syslogOperation(OPERATION op, uint32_t argc, const orrin::JsonValue** args);

    // The unit's variables from its "environment" over the base ones.
    void setUpVariables();
    // The endpoint or MAC text of the unit's key, else the default text
    // (not expanded); null when neither is there.
    orrin::String findEndpointText(const char* key, const orrin::String& defaultText) const;
    orrin::Bytes chooseClientMac(const orrin::Bytes& clientAddr);
    orrin::Bytes chooseServerMac(const orrin::InetIfAddr& clientNet, const orrin::Bytes& serverAddr);
    void publishEndpoint(const char* ipName, const char* portName, const orrin::Bytes& addr, uint16_t port);

    uint32_t flags;
    orrin::Bytes defaultEthSrc;
    orrin::Bytes defaultEthDst;
    orrin::String defaultClient;
    orrin::String defaultServer;
    orrin::String defaultEthSrcText;
    orrin::String defaultEthDstText;
    int32_t clientPort;
    uint32_t responseInterval;
    orrin::List<orrin::InetIfAddr> gateways;
    EtherWriterPtr etherWriter;
    orrin::IpPacketsRebuilderPtr rebuilder;
    TcpWriterPtr tcpWriter;
    orrin::JsonObject unit;
    orrin::StringParams environment;
    orrin::SyslogClientPtr syslogClient;
    // A UDP payload larger than one datagram was cut and reported.
    bool udpCutReported;
};

typedef orrin::smart_ptr<UnitProcessor> UnitProcessorPtr;

} // namespace vexal

#endif
