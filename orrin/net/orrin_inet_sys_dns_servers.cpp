/*
 * Keeps one shared, lock-guarded copy of the DNS servers and search domains read from a resolver
 * configuration file. That copy is reread once it is older than a fixed interval. load parses
 * "search" and "nameserver" lines, and get hands out copies after reloading if needed. setServers
 * replaces the server set and restarts the reload clock. The static helpers reach the single
 * instance, which is created on first use.
 */
#include "orrin_inet_sys_dns_servers.h"

#include "orrin_cstring_tokenizer.h"
#include "orrin_file_handle.h"
#include "orrin_fixed_buffer_text_file_reader.h"
#include "orrin_inet_address.h"
#include "orrin_platform.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

// Needs equal length as well as equal bytes, so "searchx" does not match "search" (7 against 6).
bool tokenIs(const cstring& token, const char* word)
{
    const size_t n = std::strlen(word);
    return token.length == n && std::memcmp(token.data, word, n) == 0;
}

} // namespace

InetSysDnsServers::SysDnsServers::SysDnsServers(const char* filePath) : path(filePath), loadTime(0) {}

// Builds into locals and assigns at the end, so a missing file leaves both sets empty rather than
// keeping old values.
void InetSysDnsServers::SysDnsServers::load()
{
    UdpDestAddrPortS readServers;
    Vector<String> readDomains;
    FileHandle file;
    if (file.openCalmly(path.c_str(), "r")) {
        uint8_t buffer[512];
        FixedBufferTextFileReader reader(file, buffer, sizeof(buffer));
        cstring line;
        while (reader.readLine(&line) > 0) {
            // Only a '#' in the first column marks a comment line.
            if (line.length == 0 || line.data[0] == '#')
                continue;
            CstringTokenizer tokens(line, " \t", " \t");
            const cstring keyword = tokens.readUntil();
            if (keyword.length == 0)
                continue;
            if (tokenIs(keyword, "search")) {
                for (;;) {
                    tokens.skip();
                    if (tokens.isEnd())
                        break;
                    // Domains are lowercased and deduplicated while keeping the order they were
                    // first seen.
                    const String domain = String::toLower(tokens.readUntil());
                    bool present = false;
                    for (const String& held : readDomains) {
                        if (held.equals(domain))
                            present = true;
                    }
                    if (!present)
                        readDomains.push_back(domain);
                }
            } else if (tokenIs(keyword, "nameserver")) {
                tokens.skip();
                const cstring token = tokens.readUntil();
                // Only the first word after nameserver counts, non-numeric addresses are ignored,
                // and each server uses port 53.
                const Bytes addr = InetAddress::parseNumericNameCalmly(cbytes(reinterpret_cast<const uint8_t*>(token.data), token.length));
                if (addr.length() != 0)
                    readServers.insert(UdpDestAddrPort(addr, 53, false));
            }
        }
    }
    servers = readServers;
    searchDomains = readDomains;
}

void InetSysDnsServers::SysDnsServers::get(UdpDestAddrPortS* outServers, Vector<String>* outDomains, uint64_t nowMs)
{
    ScopedLock guard(lock);
    // A loadTime of 0 means never loaded, so the first call always reads the file.
    if (loadTime + RELOAD_INTERVAL_MS < nowMs || loadTime == 0) {
        load();
        loadTime = nowMs;
    }
    // Skips assigning the set to itself when the caller passes the member.
    if (outServers != nullptr && outServers != &servers)
        *outServers = servers;
    if (outDomains != nullptr)
        *outDomains = searchDomains;
}

void InetSysDnsServers::SysDnsServers::get(UdpDestAddrPortS* outServers, Vector<String>* outDomains)
{
    get(outServers, outDomains, Platform::getMonotonicMsec());
}

// Resetting loadTime postpones the next file read, so the supplied servers stay in use for a full
// reload interval.
void InetSysDnsServers::SysDnsServers::setServers(const UdpDestAddrPortS& value, uint64_t nowMs)
{
    ScopedLock guard(lock);
    servers = value;
    loadTime = nowMs;
}

void InetSysDnsServers::SysDnsServers::setServers(const UdpDestAddrPortS& value)
{
    setServers(value, Platform::getMonotonicMsec());
}

smart_ptr<InetSysDnsServers::SysDnsServers> InetSysDnsServers::getInstance()
{
    static smart_ptr<SysDnsServers> instance;
    // Creation runs under the system lock, so concurrent first calls share one instance.
    ScopedLock guard(*System::getInstance());
    if (instance.isNull())
        instance = smart_ptr<SysDnsServers>::create("/etc/resolv.conf");
    return instance;
}

void InetSysDnsServers::getServers(UdpDestAddrPortS* servers, Vector<String>* searchDomains)
{
    getInstance()->get(servers, searchDomains);
}

void InetSysDnsServers::updateServers(const UdpDestAddrPortS& servers)
{
    getInstance()->setServers(servers);
}

} // namespace orrin
