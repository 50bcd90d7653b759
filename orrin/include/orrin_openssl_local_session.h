#ifndef ORRIN_OPENSSL_LOCAL_SESSION_H
#define ORRIN_OPENSSL_LOCAL_SESSION_H

#include "orrin_noncopyable.h"
#include "orrin_openssl_error.h"
#include "orrin_openssl_server_context.h"
#include "orrin_smart_ptr.h"
#include "orrin_two_way_io_watcher.h"

#include <openssl/bio.h>
#include <openssl/ssl.h>

#include <cstddef>
#include <cstdint>

namespace orrin {

// A TLS client and a TLS server of OpenSSL talking to each other inside the
// process over two memory BIOs. Every block of bytes a side writes into its
// BIO reaches the watcher at that moment, once, with the side that wrote it
// (onClientWrite, onServerWrite): a real handshake, real records and a real
// closing alert, ready to be written out as the payload of a conversation.
// The server uses the SSL_CTX of the server context; the client uses one
// client context shared by every session of the process, which verifies
// nothing and keeps no sessions (making an OpenSSL context costs about as
// much as a whole local conversation, and the client's context never
// changes). Neither limits versions or cipher suites. One thread drives a
// session at a time; it takes no lock.
//
// Failures of OpenSSL raise ErrorCode::TLS_PROTOCOL_ERROR through
// OpensslUtil::raiseError, naming the call ("SSL_do_handshake()",
// "SSL_write()", "SSL_read()", "SSL_shutdown()") with OpenSSL's own error
// text. An exception the watcher raises fails the side whose call wrote the
// bytes and is raised again, unchanged, as soon as that call returns. A peer
// that failed stays failed, so the session is not usable again.
class OpensslLocalSession : private noncopyable {
public:
    enum PEER_STATUS {
        PEER_FINISHED = 0, // handshake done, or the partner's closing alert received
        PEER_IN_PROGRESS = 1, // handshake running, or the connection open
        PEER_FAILED = 2,
    };
    enum STATE { STATE_NEW = 0, STATE_ESTABLISHED = 1, STATE_CLOSED = 2 };

    // One side: the server's SSL_CTX is borrowed from the server context,
    // the session holds a reference of its own to the shared client one. error keeps the OpenSSL error of
    // the step that failed the peer, for the message of the failure.
    struct Peer {
        PEER_STATUS status;
        SSL_CTX* context;
        SSL* ssl;
        OpensslError error;
    };

    // A new session on the server context; an empty pointer raises
    // ErrorCode::ARGUMENT_REQUIRED. The first session of the process makes
    // the shared client context, with OpensslUtil::createClientContext's
    // failures (the next session tries again).
    explicit OpensslLocalSession(OpensslServerContextPtr context);
    virtual ~OpensslLocalSession();

    // Stores the watcher (an empty pointer for none). Once the handshake has
    // made the BIOs, they are re-bound at once, so later writes go to the new
    // watcher or to none.
    void setWatcher(const TwoWayIoWatcherPtr& watcher);

    // Runs the whole handshake, client first; the state becomes established.
    // Raises ErrorCode::ILLEGAL_STATE "SSL/TLS handshake already completed."
    // or "SSL/TLS session already closed." out of state; a failure of either
    // side raises ErrorCode::TLS_PROTOCOL_ERROR ("SSL_do_handshake()"), one
    // of the watcher its own exception, and leaves the state new. Two sides
    // that both wait for the other fail the same way instead of waiting
    // forever.
    void handshake();

    // The client (server) sends the bytes as application data and the other
    // side reads and discards them; whatever was waiting for the writer is
    // read first, and a writer that waits for an answer (a renegotiation)
    // gets it from the other side. Returns length (0 without any OpenSSL
    // call for an empty write). Null data with a length raises
    // ErrorCode::ARGUMENT_REQUIRED; a session that is not established raises
    // ErrorCode::ILLEGAL_STATE "SSL/TLS handshake incompleted." or "SSL/TLS
    // session already closed."; a writer that failed before raises
    // ErrorCode::TLS_PROTOCOL_ERROR "SSL/TLS protocol error.". A writer that
    // keeps waiting while nothing moves fails, with
    // ErrorCode::TLS_PROTOCOL_ERROR "Failed at SSL_write(). No progress in
    // <n> rounds of waiting for the other side.".
    uint32_t writeFromClient(const uint8_t* data, uint32_t length);
    uint32_t writeFromServer(const uint8_t* data, uint32_t length);

    // That side sends its closing alert and the other reads it without
    // answering; the state becomes closed. Does nothing unless the session is
    // established. A closer that failed before raises ErrorCode::ILLEGAL_STATE;
    // a reader that failed before ErrorCode::TLS_PROTOCOL_ERROR "SSL/TLS
    // protocol error." (the state is closed by then).
    void shutdownFromClient();
    void shutdownFromServer();

    STATE getState() const { return state; }

    // Extended BIO callbacks of the client-to-server and the server-to-client
    // BIO, with the watcher as callback argument: the return of a successful
    // write hands the bytes written to onClientWrite (onServerWrite); every
    // other call, and any call without a watcher, returns ret untouched. An
    // exception from the watcher is kept for the session and answered with
    // -1, which fails the write and the OpenSSL operation that made it; the
    // session then raises the kept exception.
    static long watchTunnelFromClient(BIO* bio, int operation, const char* data, size_t length, int argi, long argl,
                                      int ret, size_t* processed);
    static long watchTunnelFromServer(BIO* bio, int operation, const char* data, size_t length, int argi, long argl,
                                      int ret, size_t* processed);

private:
    // Reads and discards whatever is pending for the peer; the partner's
    // closing alert makes it finished.
    static void readAll(Peer& peer);
    // The body of writeFromClient and writeFromServer once the state allows it.
    static uint32_t write(Peer& writer, Peer& reader, const uint8_t* data, uint32_t length);
    // Lets the reader read up to unread bytes of application data the writer
    // sent; returns what is still unread.
    static uint64_t readSent(Peer& reader, uint64_t unread);
    // One SSL_do_handshake (SSL_shutdown) of a peer in progress; returns
    // the peer's status afterwards.
    static PEER_STATUS doHandshakeStep(Peer& peer);
    static PEER_STATUS doShutdownStep(Peer& peer);
    // Marks the peer failed, keeping the first OpenSSL error of its failure.
    static void failPeer(Peer& peer);
    // Called right after each OpenSSL call of the peer: when the watcher
    // raised during it, the peer fails and the watcher's exception is raised
    // again as it was.
    static void passWatcherFailure(Peer& peer);
    // Marks the peer failed and raises ErrorCode::TLS_PROTOCOL_ERROR for the call.
    [[noreturn]] static void raisePeerFailure(Peer& peer, const char* callText);
    // A new reference to the process's client context, made by the first
    // caller: TLS client method, SSL_OP_ALL, no verification.
    static SSL_CTX* sharedClientContext();
    // Fresh SSL objects joined by two new BIOs, watched when a watcher is set.
    void initHandshake();
    // Installs the callbacks for the current watcher, or removes them.
    void bindWatcher();
    void requireEstablished() const;
    void shutdown(Peer& closer, Peer& reader);

    OpensslServerContextPtr context;
    Peer server;
    Peer client;
    BIO* clientToServer;
    BIO* serverToClient;
    STATE state;
    TwoWayIoWatcherPtr watcher;
};

typedef smart_ptr<OpensslLocalSession> OpensslLocalSessionPtr;

} // namespace orrin

#endif
