#ifndef ORRIN_NET_ADAPTER_H
#define ORRIN_NET_ADAPTER_H

#include "orrin_inet_if_addr.h"
#include "orrin_string.h"
#include "orrin_vector.h"

namespace orrin {

// One local network interface: its name (kept three times, for the name
// forms other systems distinguish) and its IPv4 and IPv6 addresses with
// their masks, in the order the system lists them. Copies share the
// address vector until one side writes.
class NetAdapter {
public:
    NetAdapter() = default;
    NetAdapter(const NetAdapter&) = default;
    NetAdapter& operator=(const NetAdapter&) = default;
    virtual ~NetAdapter() = default;

    void setName(const String& value) { name = value; }
    const String& getName() const { return name; }
    void setSecondName(const String& value) { secondName = value; }
    const String& getSecondName() const { return secondName; }
    void setThirdName(const String& value) { thirdName = value; }
    const String& getThirdName() const { return thirdName; }
    Vector<InetIfAddr>& getIfAddrs() { return ifAddrs; }
    const Vector<InetIfAddr>& getIfAddrs() const { return ifAddrs; }

    // The local interfaces (getifaddrs) in the order their names first
    // appear, each with the addresses whose address and mask are both IPv4
    // or both IPv6. A failing getifaddrs gives an empty vector.
    static Vector<NetAdapter> getAdapters();

private:
    String name;
    String secondName;
    String thirdName;
    Vector<InetIfAddr> ifAddrs;
};

} // namespace orrin

#endif
