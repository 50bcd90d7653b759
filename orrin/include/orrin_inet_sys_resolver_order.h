#ifndef ORRIN_INET_SYS_RESOLVER_ORDER_H
#define ORRIN_INET_SYS_RESOLVER_ORDER_H

#include "orrin_noncopyable.h"

#include <cstdint>

namespace orrin {

// The order in which host names go to the hosts file, DNS and NetBIOS, as the
// first "hosts:" line of the name-service configuration gives it. Read once
// per process and kept until the process ends.
class InetSysResolverOrder {
public:
    // Resolver kinds, used as bits of an order entry.
    enum RESOLVER {
        FILES = 1, // "files"
        DNS = 2,   // "dns"
        NBT = 4,   // "nbt"
    };

    static constexpr const char* NSSWITCH_PATH = "/etc/nsswitch.conf";

    // A view of an order: entries (each a set of kind bits) and their count.
    struct View {
        const int32_t* entries;
        uint32_t count;
    };

    class ResolverOrder : private noncopyable {
    public:
        static constexpr uint32_t MAX_ENTRIES = 16;

        // Loads the system configuration.
        ResolverOrder();
        // Loads the configuration at path instead.
        explicit ResolverOrder(const char* path);
        virtual ~ResolverOrder() {}

        // Reads the first "hosts:" line of the file: "dns", "files" and "nbt"
        // each become an entry of their own in line order, repeats and other
        // tokens are ignored; a line with none of them gives FILES, DNS. A
        // missing file, a read error or no such line leaves the order empty.
        void load(const char* path);
        View getEntries() const { return View{entries, count}; }

    private:
        void append(int32_t kind);

        int32_t entries[MAX_ENTRIES];
        uint32_t count;
    };

    // The process-wide order, created under the System lock on first use; it
    // is never destroyed, so the view stays valid in every thread until the
    // process has ended.
    static View getResolverOrder();
};

} // namespace orrin

#endif
