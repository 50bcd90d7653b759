#include "vexal_tcp_writer.h"

#include "orrin_large_fixed_buffer_pool.h"
#include "orrin_system.h"

namespace vexal {

TcpWriter::TcpWriter(const orrin::IpPacketsRebuilderPtr& rebuilder) : rebuilder(rebuilder), flags(0)
{
    if (!rebuilder)
        ORRIN_RAISE(orrin::ErrorCode::ARGUMENT_REQUIRED, orrin::NO_MESSAGE);
}

TcpWriter::~TcpWriter() {}

void TcpWriter::tcpHandshake()
{
    if ((flags & FLAG_CONNECTED) != 0)
        return;
    rebuilder->writeTcpHandshake();
    flags |= FLAG_CONNECTED;
}

void TcpWriter::tcpShutdown(bool fromClient)
{
    if ((flags & FLAG_CONNECTED) == 0)
        return;
    rebuilder->writeTcpShutdown(fromClient ? orrin::IpPacketsRebuilder::CLIENT : orrin::IpPacketsRebuilder::SERVER);
    flags = 0;
}

void TcpWriter::tcpSend(orrin::IpPacketsRebuilder::INITIATOR side, const orrin::IstreamPtr& payload,
                        bool autoHandshake)
{
    if (autoHandshake)
        tcpHandshake();
    orrin::LargeFixedBufferPool::ScopedBuffer chunk;
    orrin::Istream& stream = *payload;
    while (!stream.isEnd()) {
        const uint32_t got = stream.read(chunk.data, chunk.size);
        if (got == 0)
            break;
        rebuilder->writeTcpPayload(side, chunk.data, got);
    }
}

void TcpWriter::tcpSendFromClient(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    tcpSend(orrin::IpPacketsRebuilder::CLIENT, payload, autoHandshake);
}

void TcpWriter::tcpSendFromServer(const orrin::IstreamPtr& payload, bool autoHandshake)
{
    tcpSend(orrin::IpPacketsRebuilder::SERVER, payload, autoHandshake);
}

void TcpWriter::closeSession()
{
    tcpShutdown(true);
}

} // namespace vexal
