#ifndef ORRIN_OPENSSL_SERVER_SESSION_CACHE_H
#define ORRIN_OPENSSL_SERVER_SESSION_CACHE_H

#include "orrin_bytes.h"
#include "orrin_critical_section.h"
#include "orrin_list.h"
#include "orrin_map.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"

#include <openssl/ssl.h>

#include <cstdint>

namespace orrin {

// Server-side TLS sessions kept by their id, least recently used dropped
// first, for OpenSSL's external session cache (OpensslServerContext's
// callbacks). The cache holds one OpenSSL reference to each session it keeps
// and releases them when it drops them or is destroyed. Safe to share
// between threads: one lock guards every operation.
class OpensslServerSessionCache : private noncopyable {
public:
    // A cache keeping at most maximum sessions; 0 keeps none.
    explicit OpensslServerSessionCache(uint32_t maximum);
    virtual ~OpensslServerSessionCache();

    // Stores session (an SSL_SESSION) as the most recently used one, taking
    // a reference of its own; a session with the id of a cached one replaces
    // it. Beyond the maximum the least recently used sessions are dropped. A
    // null session raises ErrorCode::ARGUMENT_REQUIRED.
    void addSession(void* session);
    // The session with this id, made the most recently used, with a new
    // reference that the caller owns and releases with SSL_SESSION_free;
    // null when none is cached. The reference is taken under the lock, so a
    // session that another thread drops at once cannot vanish under the
    // caller.
    SSL_SESSION* findSession(const Bytes& id);
    // Drops the least recently used sessions until at most count remain.
    void trim(uint32_t count);

    uint32_t getMaximum() const { return maximum; }
    // Number of sessions kept.
    uint32_t getSessionCount();

private:
    typedef List<SSL_SESSION*> SessionList;

    static Bytes idOf(const SSL_SESSION* session);
    // Moves the session of the index entry to a new front entry of the list.
    void moveToFront(Map<Bytes, SessionList::iterator>::iterator entry);

    CriticalSection lock;
    // The list position of each cached session by id.
    Map<Bytes, SessionList::iterator> index;
    // Most recently used first.
    SessionList sessions;
    uint32_t maximum;
};

typedef smart_ptr<OpensslServerSessionCache> OpensslServerSessionCachePtr;

} // namespace orrin

#endif
