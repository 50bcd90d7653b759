#ifndef ORRIN_INET_NAME_PORT_H
#define ORRIN_INET_NAME_PORT_H

#include "orrin_cstring.h"
#include "orrin_list.h"
#include "orrin_set.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

// A host (a name or numeric text, stored unchanged) with a port.
class InetNamePort {
public:
    InetNamePort() : port(0) {}
    InetNamePort(const String& host, uint16_t port) : host(host), port(port) {}
    InetNamePort(const InetNamePort&) = default;
    InetNamePort& operator=(const InetNamePort&) = default;
    virtual ~InetNamePort() = default;

    // Empty host, port 0.
    void clear();
    void setName(const String& value) { host = value; }
    const String& getName() const { return host; }
    void setPort(uint16_t value) { port = value; }
    uint16_t getPort() const { return port; }

    // Reads "host" (port defaultPort) or "host:port", split at the last ':'.
    // Raises ErrorCode::MALFORMED_TEXT "Port number too large in <host>:<port>: %a.", "Invalid
    // port number in <host>:<port>: %a." (port errors first) or "No host in
    // <host>:<port>: %a."; on failure the object is unchanged.
    void parse(const cstring& text, uint16_t defaultPort);

    // Hosts ignoring ASCII case, then this port minus the other port.
    int compare(const InetNamePort& other) const;

private:
    String host;
    uint16_t port;
};

// Strict weak ordering by host (ignoring ASCII case), then port.
struct InetNamePortCompPred {
    bool operator()(const InetNamePort& a, const InetNamePort& b) const { return a.compare(b) < 0; }
};

typedef List<InetNamePort> InetNamePortL;
typedef Set<InetNamePort, InetNamePortCompPred> InetNamePortS;

} // namespace orrin

#endif
