/*
 * Keeps OpenSSL server sessions in a most-recently-used list, with a map from session id to list
 * position, capped at maximum entries. addSession and findSession move a session to the front, and
 * trim drops from the back, so the session least recently added or found goes first. The cache
 * holds one reference per listed session: it is taken on add and given back on eviction,
 * replacement or destruction. Add, find, trim and count each take the lock.
 */
#include "orrin_openssl_server_session_cache.h"

#include "orrin_scoped_lock.h"
#include "orrin_system.h"

namespace orrin {

OpensslServerSessionCache::OpensslServerSessionCache(uint32_t maximum) : maximum(maximum)
{}

OpensslServerSessionCache::~OpensslServerSessionCache()
{
    for (SSL_SESSION* session : sessions.getPayload())
        SSL_SESSION_free(session);
}

Bytes OpensslServerSessionCache::idOf(const SSL_SESSION* session)
{
    unsigned int length = 0;
    const unsigned char* id = SSL_SESSION_get_id(session, &length);
    return Bytes(id, length);
}

void OpensslServerSessionCache::addSession(void* session)
{
    if (session == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    SSL_SESSION* added = static_cast<SSL_SESSION*>(session);
    ScopedLock scope(lock);
    // With maximum 0 nothing is stored and no reference is taken.
    if (maximum == 0)
        return;
    const Bytes id = idOf(added);
    sessions.push_front(added);
    SSL_SESSION_up_ref(added);
    // A session with an id already listed replaces the old one. The new entry is already at the
    // front, so the index is pointed at it and the old entry's reference is given back, leaving
    // the count unchanged.
    auto found = index.find(id);
    if (found != index.end()) {
        SSL_SESSION* replaced = *found->second;
        sessions.erase(found->second);
        found->second = sessions.begin();
        SSL_SESSION_free(replaced);
        return;
    }
    // If the index cannot take the entry, the list and the reference are put back as they were
    // before the exception goes on.
    try {
        index.put(id, sessions.begin());
    } catch (...) {
        sessions.pop_front();
        SSL_SESSION_free(added);
        throw;
    }
    // Example: with maximum 2, adding sessions A, B and C in turn leaves C, B, A; the size 3
    // passes 2, so trim drops A.
    if (sessions.size() > maximum)
        trim(maximum);
}

SSL_SESSION* OpensslServerSessionCache::findSession(const Bytes& id)
{
    ScopedLock scope(lock);
    auto found = index.find(id);
    if (found == index.end())
        return nullptr;
    moveToFront(found);
    // The caller gets its own reference and must free it, while the cache keeps its own.
    SSL_SESSION* session = sessions.front();
    SSL_SESSION_up_ref(session);
    return session;
}

void OpensslServerSessionCache::moveToFront(Map<Bytes, SessionList::iterator>::iterator entry)
{
    // A splice keeps the one reference the cache holds and cannot fail.
    SessionList::payload_type& list = sessions.getMutablePayload();
    list.splice(list.begin(), list, entry->second);
    entry->second = list.begin();
}

void OpensslServerSessionCache::trim(uint32_t count)
{
    // The lock is recursive, so addSession calls this with it held.
    ScopedLock scope(lock);
    while (sessions.size() > count) {
        SSL_SESSION* oldest = sessions.back();
        index.erase(idOf(oldest));
        sessions.pop_back();
        SSL_SESSION_free(oldest);
    }
}

uint32_t OpensslServerSessionCache::getSessionCount()
{
    ScopedLock scope(lock);
    return static_cast<uint32_t>(sessions.size());
}

} // namespace orrin
