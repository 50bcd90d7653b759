/*
 * Runs one unit: it sets up the unit's variables, applies its controls, interprets its sequence
 * and closes the last session, wrapping errors with the script's place. The frame builder is made
 * lazily from the endpoint texts. Each step publishes variables that the texts expanded after it
 * can use: client address and port, then server, then client MAC, then server MAC. The TCP writer
 * is made over that builder. newSession, through UnitTcpOperations, ends the session after each
 * block of session operations.
 */
#include "vexal_unit_processor.h"

#include "vexal_client_port_registry.h"
#include "vexal_stop_request.h"
#include "vexal_unit_ether_writer.h"
#include "vexal_unit_tcp_operations.h"
#include "vexal_utils.h"

#include "orrin_crt.h"
#include "orrin_exception.h"
#include "orrin_inet_addr_port.h"
#include "orrin_ip_packets_rebuilder.h"
#include "orrin_json_number.h"
#include "orrin_md5_hasher.h"
#include "orrin_system.h"

#include <exception>

namespace vexal {

namespace {

// 0x02 (a locally administered unicast address) and the first five bytes of
// the MD5 digest of the address, so a host keeps its MAC from run to run.
orrin::Bytes deriveMac(const orrin::Bytes& addr)
{
    orrin::Md5Hasher md5;
    orrin::Bytes digest = md5.computeToBytes(addr);
    orrin::Bytes mac;
    mac.append(0x02);
    // The result is always 6 bytes: the 0x02 byte followed by digest bytes 0 to 4.
    mac.append(digest.data(), 5);
    return mac;
}

orrin::String formatMac(const orrin::Bytes& mac)
{
    const uint8_t* b = mac.data();
    orrin::String text;
    // This reads six bytes blindly; both callers check for a length of 6 before calling it.
    text.format("%02x:%02x:%02x:%02x:%02x:%02x", b[0], b[1], b[2], b[3], b[4], b[5]);
    return text;
}

} // namespace

UnitProcessor::UnitProcessor(const UnitContext& context, const orrin::JsonObject& unit)
    : context(context), clientPort(-1), unit(unit), udpCutReported(false)
{
    // The parameter still holds the creator's writer, which the member now wraps, so line speed
    // set on this unit never reaches the shared target.
    this->context.etherWriter = EtherWriterPtr(orrin::smart_ptr<UnitEtherWriter>::create(context.etherWriter));
}

UnitProcessor::~UnitProcessor() {}

void UnitProcessor::run()
{
    try {
        try {
            runUnit();
        } catch (const orrin::exception& e) {
            // A unit with no place of its own passes the error unchanged, so the prefix is added
            // only once, at the unit that has a script line.
            if (context.scriptName.isEmpty())
                throw;
            Utils::raiseAt(context.scriptName, context.line, e.getCode(), e.what());
        }
    } catch (const orrin::recoverable_application_cancel_exception&) {
        // A stop on request is no error of the unit.
        throw;
    } catch (const std::exception& e) {
        // The rewrapped error from the inner catch lands here too, so the printed line carries the
        // script and line prefix.
        if ((context.flags & UnitContext::FLAG_POOL_TASK) != 0)
            orrin::crt::fdprintf(2, "ERROR: %s\n", e.what());
        throw;
    }
}

void UnitProcessor::runUnit()
{
    // Variables come first because the controls' builder creation and every operation expand them.
    setUpVariables();
    if (const orrin::JsonObject* controls = unit.findObject("controls")) {
        if (const orrin::JsonNumber* lineSpeed = controls->findNumber("line-speed"))
            context.etherWriter->setLineSpeed(Utils::toUint32(*lineSpeed, "line-speed"));
        if (const orrin::JsonNumber* interval = controls->findNumber("response-interval")) {
            // The interval is stored before getPacketsRebuilder so a builder made here already
            // uses it. That call creates the builder, so a unit with response-interval needs
            // resolvable endpoints before its first operation.
            context.responseInterval = Utils::toUint32(*interval, "response-interval");
            getPacketsRebuilder()->setResponseInterval(context.responseInterval);
        }
    }
    doOperations(unit.getValue("sequence"));
    // The last session is closed only when the sequence ends normally.
    UnitTcpOperations::endUnit(*this);
}

void UnitProcessor::setUpVariables()
{
    const orrin::JsonObject* own = unit.findObject("environment");
    if (own == nullptr) {
        setVariables(context.environment);
        return;
    }
    // The unit's own entries win; an inherited value is expanded against
    // them, so it sees what the unit defines.
    orrin::StringParams ownVariables = Utils::makeKvmapFromJobj(*own, context.environment);
    orrin::StringParams merged = ownVariables;
    // Only inherited names the unit does not define are added. For example, an inherited B whose
    // value refers to A is expanded against the unit's own A, not the inherited one.
    for (const auto& entry : context.environment) {
        if (!merged.contains(entry.first))
            merged.put(entry.first, expandVariables(ownVariables, entry.second));
    }
    setVariables(merged);
}

orrin::String UnitProcessor::findEndpointText(const char* key, const orrin::String& defaultText) const
{
    orrin::String text = unit.valueToStringCalmly(key);
    // A key written as an empty string is returned as is, without falling back to the default, and
    // the caller then raises NOT_FOUND.
    if (!text.isNull())
        return text;
    return defaultText;
}

void UnitProcessor::publishEndpoint(const char* ipName, const char* portName, const orrin::Bytes& addr,
                                    uint16_t port)
{
    orrin::String portText;
    portText.format("%u", static_cast<uint32_t>(port));
    refVariables().put(ipName, orrin::InetAddrPort(addr, port).toString(2));
    refVariables().put(portName, portText);
}

orrin::Bytes UnitProcessor::chooseClientMac(const orrin::Bytes& clientAddr)
{
    // The order of precedence is: the unit's own text, the default MAC bytes, the parent's text,
    // then a MAC derived from the address.
    orrin::String text = unit.valueToStringCalmly("eth.src");
    if (!text.isNull())
        return Utils::parseMac(expandVariables(refVariables(), text).c_str());
    if (!context.ethSrc.isEmpty())
        return context.ethSrc;
    if (!context.ethSrcText.isEmpty())
        return Utils::parseMac(expandVariables(refVariables(), context.ethSrcText).c_str());
    return deriveMac(clientAddr);
}

orrin::Bytes UnitProcessor::chooseServerMac(const orrin::InetIfAddr& clientNet, const orrin::Bytes& serverAddr)
{
    orrin::String text = unit.valueToStringCalmly("eth.dst");
    if (!text.isNull())
        return Utils::parseMac(expandVariables(refVariables(), text).c_str());
    if (!context.ethDst.isEmpty())
        return context.ethDst;
    if (!context.ethDstText.isEmpty())
        return Utils::parseMac(expandVariables(refVariables(), context.ethDstText).c_str());
    // A server outside the client's network is reached through the first
    // gateway whose network holds the client: the frames carry its MAC.
    if (!context.gateways.empty() && !clientNet.contains(serverAddr)) {
        for (const orrin::InetIfAddr& gateway : context.gateways) {
            if (gateway.contains(clientNet.getAddr()))
                return deriveMac(gateway.getAddr());
        }
    }
    return deriveMac(serverAddr);
}

orrin::IpPacketsRebuilderPtr UnitProcessor::getPacketsRebuilder()
{
    if (rebuilder)
        return rebuilder;

    orrin::String clientText = findEndpointText("client", context.client);
    if (clientText.isEmpty())
        ORRIN_RAISE(orrin::ErrorCode::NOT_FOUND, "No value found for 'client'.");
    const orrin::String clientEndpoint = expandVariables(refVariables(), clientText);
    checkEndpointPort(clientEndpoint, true);
    orrin::InetIfAddr clientNet;
    clientNet.parseCidrEx(clientEndpoint, 3);
    // A negative port means none was written; it stays in clientPort so that getWrittenClientPort
    // reports it.
    clientPort = clientNet.getPort();
    uint16_t port;
    if (clientPort >= 0) {
        port = static_cast<uint16_t>(clientPort);
        // Sessions that draw their port keep away from this one.
        ClientPortRegistry::shared().markUsed(clientNet.getAddr(), port);
    } else {
        // A drawn port is not stored in clientPort, which stays negative, so newSession can move
        // the client to a new port.
        port = UnitTcpOperations::drawClientPort(clientNet.getAddr());
    }
    orrin::InetAddrPort client(clientNet.getAddr(), port);
    // The client variables are published before the server text is expanded, so that text may
    // refer to them.
    publishEndpoint("VEXAL_CLIENT_IP", "VEXAL_CLIENT_PORT", client.getAddr(), client.getPort());

    orrin::String serverText = findEndpointText("server", context.server);
    if (serverText.isEmpty())
        ORRIN_RAISE(orrin::ErrorCode::NOT_FOUND, "No value found for 'server'.");
    const orrin::String serverEndpoint = expandVariables(refVariables(), serverText);
    checkEndpointPort(serverEndpoint, false);
    orrin::InetAddrPort server(serverEndpoint);
    publishEndpoint("VEXAL_SERVER_IP", "VEXAL_SERVER_PORT", server.getAddr(), server.getPort());

    // The MACs are chosen after both endpoints are published, so eth.src and eth.dst texts may use
    // the endpoint variables. A parsed MAC of any length other than 6 raises.
    orrin::Bytes clientMac = chooseClientMac(client.getAddr());
    if (clientMac.length() != 6)
        ORRIN_RAISE(orrin::ErrorCode::NOT_FOUND, "No eth.src");
    refVariables().put("VEXAL_CLIENT_MAC", formatMac(clientMac));
    orrin::Bytes serverMac = chooseServerMac(clientNet, server.getAddr());
    if (serverMac.length() != 6)
        ORRIN_RAISE(orrin::ErrorCode::NOT_FOUND, "No eth.dst");
    refVariables().put("VEXAL_SERVER_MAC", formatMac(serverMac));

    orrin::IpPacketsRebuilderPtr created =
        orrin::smart_ptr<orrin::IpPacketsRebuilder>::create(context.etherWriter, clientMac, serverMac);
    created->setClient(client);
    created->setServer(server);
    created->setResponseInterval(context.responseInterval);
    // Response pauses end early when the run is stopped.
    created->setClock(StopRequest::getClock());
    // The builder is stored only at the end, so a raise leaves none and the next operation tries
    // again. Variables already published and any port already marked stay.
    rebuilder = created;
    return rebuilder;
}

TcpWriterPtr UnitProcessor::getTcpWriter()
{
    // The first call may create the builder and so raise that creation's errors.
    if (!tcpWriter)
        tcpWriter = orrin::smart_ptr<TcpWriter>::create(getPacketsRebuilder());
    return tcpWriter;
}

void UnitProcessor::newSession()
{
    UnitTcpOperations::newSession(*this);
}

void UnitProcessor::doSessionOperations(const orrin::JsonValue& sequence)
{
    // newSession is reached only when the operations return normally; a raised error leaves the
    // session open for the unit's end to handle.
    doOperations(sequence);
    newSession();
}

} // namespace vexal
