/*
 * Reads a hosts-style file into memory when constructed and answers case-insensitive lookups
 * against that table. Each kept line holds a numeric address, an optional canonical name and any
 * aliases. reload rereads the same path and replaces the table.
 */
#include "orrin_inet_sys_hosts_resolver.h"

#include "orrin_cstring_tokenizer.h"
#include "orrin_file_handle.h"
#include "orrin_fixed_buffer_text_file_reader.h"
#include "orrin_inet_address.h"

#include <cstring>

namespace orrin {

InetSysHostsResolver::InetSysHostsResolver() : path(HOSTS_PATH), entries(load(HOSTS_PATH)) {}

InetSysHostsResolver::InetSysHostsResolver(const char* file) : path(file), entries(load(file)) {}

InetSysHostsResolver::HostEntryL InetSysHostsResolver::load(const char* file)
{
    HostEntryL table;
    FileHandle handle;
    // A null path or a file that will not open yields an empty table.
    if (file == nullptr || !handle.openCalmly(file, "r"))
        return table;
    uint8_t buffer[512];
    FixedBufferTextFileReader reader(handle, buffer, sizeof(buffer));
    cstring line;
    while (reader.readLine(&line) > 0) {
        // Everything from '#' on is a comment, so its words never become names.
        const void* hash = line.length == 0 ? nullptr : std::memchr(line.data, '#', line.length);
        if (hash != nullptr)
            line.length = static_cast<uint32_t>(static_cast<const char*>(hash) - line.data);
        CstringTokenizer tokens(line, " \t", " \t");
        tokens.skip();
        if (tokens.isEnd())
            continue;
        const cstring address = tokens.readUntil();
        Bytes addr = InetAddress::parseNumericNameCalmly(cbytes(reinterpret_cast<const uint8_t*>(address.data),
                                                                address.length));
        // Lines whose first word is not a numeric address are dropped entirely.
        if (addr.isEmpty())
            continue;
        HostEntry entry;
        entry.addr = addr;
        tokens.skip();
        // A line with only an address becomes an entry with an empty name and no aliases.
        if (!tokens.isEnd())
            entry.name = String(tokens.readUntil());
        for (;;) {
            tokens.skip();
            if (tokens.isEnd())
                break;
            entry.aliases.push_back(String(tokens.readUntil()));
        }
        table.push_back(entry);
    }
    return table;
}

void InetSysHostsResolver::reload()
{
    entries = load(path.c_str());
}

// The first matching entry in file order wins, and its canonical name is checked before its
// aliases; an empty name never matches.
const InetSysHostsResolver::HostEntry* InetSysHostsResolver::lookup(const String& name) const
{
    if (name.length() == 0)
        return nullptr;
    for (const HostEntry& entry : entries) {
        if (entry.name.casecmp(name) == 0)
            return &entry;
        for (const String& alias : entry.aliases) {
            if (alias.casecmp(name) == 0)
                return &entry;
        }
    }
    return nullptr;
}

} // namespace orrin
