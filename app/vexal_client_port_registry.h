#ifndef VEXAL_CLIENT_PORT_REGISTRY_H
#define VEXAL_CLIENT_PORT_REGISTRY_H

#include "orrin_bytes.h"
#include "orrin_primitive_mutex.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vexal {

// The client ports that the sessions of a run have used, per client
// address, so that a session without a written port gets a port that no
// earlier session of its address used: conversations stay apart in the
// capture instead of being joined by an analyser or marked as a reused
// port. A port is drawn uniformly from 10000 to 60000 among those the
// address has not used yet (from the process randomizer, drawing again on a
// used one); once the address has used all 50,001, a new cycle starts with
// every port free again. Memory grows with the ports handed out, never with
// addresses times the range.
//
// Any thread may call: the units on the thread pool share the run's
// registry (shared()), behind its lock.
class ClientPortRegistry {
public:
    static constexpr uint16_t FIRST_PORT = 10000;
    static constexpr uint16_t LAST_PORT = 60000;

    // A port for a new session of the client address (its raw bytes, 4 for
    // IPv4, 16 for IPv6), noted as used by it.
    uint16_t draw(const orrin::Bytes& address);
    // Notes a port that a unit wrote for the address as used, so that the
    // draws of the current cycle avoid it; a port outside the range is
    // never drawn and is not noted. The written port itself is the unit's
    // to keep, whatever was used before.
    void markUsed(const orrin::Bytes& address, uint16_t port);

    // The registry of the run, made at its first use.
    static ClientPortRegistry& shared();

private:
    typedef std::unordered_set<uint16_t> PortSet;

    // The address's ports of the current cycle, the cycle renewed when
    // every port of the range is used.
    PortSet& portsOf(const orrin::Bytes& address);

    std::unordered_map<std::string, PortSet> used;
    orrin::PrimitiveMutex lock;
};

} // namespace vexal

#endif
