#ifndef ORRIN_INET_SYS_HOSTS_RESOLVER_H
#define ORRIN_INET_SYS_HOSTS_RESOLVER_H

#include "orrin_bytes.h"
#include "orrin_list.h"
#include "orrin_string.h"
#include "orrin_string_containers.h"

namespace orrin {

// The system hosts file as a table of entries in file order, with the
// lookup the hosts-file resolver answers from.
class InetSysHostsResolver {
public:
    static constexpr const char* HOSTS_PATH = "/etc/hosts";

    // One accepted line: address (4 or 16 bytes), canonical name (empty when
    // the line had only an address) and the further names.
    struct HostEntry {
        Bytes addr;
        String name;
        StringL aliases;
    };
    typedef List<HostEntry> HostEntryL;

    // The table of a fresh load of the system file.
    InetSysHostsResolver();
    // The table of the file at path.
    explicit InetSysHostsResolver(const char* path);
    virtual ~InetSysHostsResolver() {}

    // Parses a hosts file: '#' starts a comment wherever it stands; blank and
    // comment lines, lines whose address does not parse and lines longer than
    // 511 bytes are skipped; the first word is the address, the second the
    // canonical name, the rest aliases. A file that cannot be opened gives an
    // empty table; nothing is raised for its content.
    static HostEntryL load(const char* path = HOSTS_PATH);
    // Replaces the table by a fresh load of the same file.
    void reload();
    // The first entry in file order whose canonical name, else one of whose
    // aliases, equals name ignoring ASCII case; null when none does. Valid
    // until the next reload.
    const HostEntry* lookup(const String& name) const;
    uint32_t size() const { return static_cast<uint32_t>(entries.size()); }

private:
    String path;
    HostEntryL entries;
};

} // namespace orrin

#endif
