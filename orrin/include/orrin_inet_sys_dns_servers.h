#ifndef ORRIN_INET_SYS_DNS_SERVERS_H
#define ORRIN_INET_SYS_DNS_SERVERS_H

#include "orrin_noncopyable.h"
#include "orrin_primitive_mutex.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"
#include "orrin_udp_dest_addr_port.h"
#include "orrin_vector.h"

#include <cstdint>

namespace orrin {

// The system's DNS servers and search domains, read from the resolver
// configuration file, kept in memory and read again when the copy is older
// than 5000 ms. The resolver may narrow the servers to those that answered
// its last exchange; the narrowed set stays for at least 5000 ms. Any thread
// may call it; one mutex guards the process-wide instance.
class InetSysDnsServers {
public:
    static constexpr uint64_t RELOAD_INTERVAL_MS = 5000;

    class SysDnsServers : private noncopyable {
    public:
        // Reads path (normally "/etc/resolv.conf") on demand.
        explicit SysDnsServers(const char* path);
        virtual ~SysDnsServers() = default;
        // Reads the file again when the load time plus 5000 ms lies before
        // nowMs, then copies the servers and search domains (null skips).
        void get(UdpDestAddrPortS* servers, Vector<String>* searchDomains, uint64_t nowMs);
        void get(UdpDestAddrPortS* servers, Vector<String>* searchDomains);
        // The servers become the set; counts as a load at nowMs.
        void setServers(const UdpDestAddrPortS& servers, uint64_t nowMs);
        void setServers(const UdpDestAddrPortS& servers);

    private:
        // Parses the file: "nameserver ADDR" (numeric only, port 53) and
        // "search DOMAIN..." (lower-cased, no duplicates); a missing file
        // gives neither. Called with the lock held.
        void load();

        String path;
        UdpDestAddrPortS servers;
        Vector<String> searchDomains;
        uint64_t loadTime;
        PrimitiveMutex lock;
    };

    // The process-wide instance over "/etc/resolv.conf".
    static smart_ptr<SysDnsServers> getInstance();
    static void getServers(UdpDestAddrPortS* servers, Vector<String>* searchDomains);
    static void updateServers(const UdpDestAddrPortS& servers);
};

} // namespace orrin

#endif
