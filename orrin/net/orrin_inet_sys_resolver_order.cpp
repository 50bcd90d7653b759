/*
 * Reads the "hosts:" line of a name-service switch file into a short ordered list of resolver
 * kinds, built once for the whole process. Each recognized source becomes its own entry. If the
 * line names no recognized source, the order defaults to files then DNS. With no file or no hosts
 * line, the list stays empty.
 */
#include "orrin_inet_sys_resolver_order.h"

#include "orrin_cstring_tokenizer.h"
#include "orrin_file_handle.h"
#include "orrin_fixed_buffer_text_file_reader.h"
#include "orrin_scoped_lock.h"
#include "orrin_system.h"

#include <cstring>
#include <new>

namespace orrin {

namespace {

bool tokenIs(const cstring& token, const char* word)
{
    const size_t n = std::strlen(word);
    return token.length == n && std::memcmp(token.data, word, n) == 0;
}

} // namespace

InetSysResolverOrder::ResolverOrder::ResolverOrder() : count(0)
{
    load(NSSWITCH_PATH);
}

InetSysResolverOrder::ResolverOrder::ResolverOrder(const char* path) : count(0)
{
    load(path);
}

// A kind already present is skipped, tested by bit overlap, and kinds beyond MAX_ENTRIES are
// dropped; "files dns files" gives FILES then DNS.
void InetSysResolverOrder::ResolverOrder::append(int32_t kind)
{
    for (uint32_t i = 0; i < count; ++i) {
        if ((entries[i] & kind) != 0)
            return;
    }
    if (count < MAX_ENTRIES)
        entries[count++] = kind;
}

void InetSysResolverOrder::ResolverOrder::load(const char* path)
{
    // Emptied first so a failed open leaves no entries.
    count = 0;
    FileHandle file;
    if (path == nullptr || !file.openCalmly(path, "r"))
        return;
    uint8_t buffer[512];
    FixedBufferTextFileReader reader(file, buffer, sizeof(buffer));
    cstring line;
    while (reader.readLine(&line) > 0) {
        if (line.length == 0 || line.data[0] == '#')
            continue;
        uint32_t first = 0;
        // The first word ends at a space or tab and must be exactly "hosts:", so "hosts :" is not
        // recognized.
        while (first < line.length && line.data[first] != ' ' && line.data[first] != '\t')
            ++first;
        if (!tokenIs(cstring(line.data, first), "hosts:"))
            continue;
        CstringTokenizer tokens(cstring(line.data + first, line.length - first), " \t", " \t");
        for (;;) {
            tokens.skip();
            if (tokens.isEnd())
                break;
            const cstring token = tokens.readUntil();
            if (tokenIs(token, "dns"))
                append(DNS);
            else if (tokenIs(token, "files"))
                append(FILES);
            else if (tokenIs(token, "nbt"))
                append(NBT);
        }
        if (count == 0) {
            append(FILES);
            append(DNS);
        }
        // Only the first hosts: line is used.
        return;
    }
}

InetSysResolverOrder::View InetSysResolverOrder::getResolverOrder()
{
    // Left undestroyed on purpose: resolvers in other threads may still read
    // the entries while the process runs its exit handlers.
    alignas(ResolverOrder) static unsigned char storage[sizeof(ResolverOrder)];
    static ResolverOrder* order = nullptr;
    // Built under the system lock, so concurrent first calls share one table.
    ScopedLock lock(*System::getInstance());
    if (order == nullptr)
        order = new (storage) ResolverOrder();
    return order->getEntries();
}

} // namespace orrin
