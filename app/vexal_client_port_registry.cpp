/*
 * Keeps one set of ports per raw client address, all under one lock, for the current cycle. draw
 * tries random candidates until one is not yet in the set, and markUsed adds written ports.
 * portsOf empties a set once it holds PORT_COUNT ports, which starts a new cycle.
 */
#include "vexal_client_port_registry.h"

#include "orrin_random_util.h"
#include "orrin_scoped_lock.h"

namespace vexal {

namespace {

// Both ends of the range count: 60000 - 10000 + 1 = 50001.
constexpr uint32_t PORT_COUNT = ClientPortRegistry::LAST_PORT - ClientPortRegistry::FIRST_PORT + 1;

} // namespace

ClientPortRegistry::PortSet& ClientPortRegistry::portsOf(const orrin::Bytes& address)
{
    // operator[] gives an address seen for the first time an empty set.
    PortSet& ports = used[std::string(reinterpret_cast<const char*>(address.data()), address.length())];
    if (ports.size() >= PORT_COUNT)
        ports.clear();
    return ports;
}

uint16_t ClientPortRegistry::draw(const orrin::Bytes& address)
{
    orrin::ScopedLock guard(lock);
    PortSet& ports = portsOf(address);
    for (;;) {
        const uint16_t port = static_cast<uint16_t>(FIRST_PORT + orrin::RandomUtil::randomUint32(PORT_COUNT - 1));
        if (ports.insert(port).second)
            return port;
    }
}

void ClientPortRegistry::markUsed(const orrin::Bytes& address, uint16_t port)
{
    if (port < FIRST_PORT || port > LAST_PORT)
        return;
    orrin::ScopedLock guard(lock);
    portsOf(address).insert(port);
}

ClientPortRegistry& ClientPortRegistry::shared()
{
    static ClientPortRegistry registry;
    return registry;
}

} // namespace vexal
