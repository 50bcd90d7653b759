#ifndef ORRIN_UNIX_SOCKET_ETHERNET_MESSAGE_WRITER_H
#define ORRIN_UNIX_SOCKET_ETHERNET_MESSAGE_WRITER_H

#include "orrin_ethernet_message_writer.h"
#include "orrin_socket_handle.h"

#include <cstdint>

namespace orrin {

// Frame sink that puts every frame unchanged onto one network interface
// through a Linux packet socket (close-on-exec). Needs the privilege for
// packet sockets. No lock: the caller serialises writes.
class UnixSocketEthernetMessageWriter : public EthernetMessageWriter {
public:
    // Maximum interface name length, without the terminating NUL.
    static constexpr uint32_t MAX_INTERFACE_NAME = 15;

    // Checks the name (null raises ErrorCode::ARGUMENT_REQUIRED, longer than 15 bytes ErrorCode::INVALID_ARGUMENT
    // "Interface name is too long: %s."), opens the packet socket (a failing
    // socket() raises the system-call error) and looks the interface index up
    // (ErrorCode::NOT_FOUND "No interface found: %s." for an unknown name or index 0,
    // ErrorCode::SYSCALL_FAILED "Failed at ioctl( SIOCGIFINDEX )." otherwise). On failure the
    // socket is closed again.
    explicit UnixSocketEthernetMessageWriter(const char* interfaceName);
    ~UnixSocketEthernetMessageWriter() override;

    using EthernetMessageWriter::writeMessage;
    // Sends the frame as one datagram on the interface. An interrupted send
    // or an unreachable network drops the frame without an error; other
    // failures (a frame above the interface's MTU, say) raise the "sendto()"
    // system-call error; after close ErrorCode::NOT_OPEN "Socket not opened."; null frame
    // with a length ErrorCode::ARGUMENT_REQUIRED.
    void writeMessage(const uint8_t* frame, uint32_t length) override;
    // Releases the socket.
    void close() override;
    // Nothing is buffered.
    void flush() override {}

    int32_t getInterfaceIndex() const { return interfaceIndex; }

private:
    SocketHandle socket;
    int32_t interfaceIndex;
};

} // namespace orrin

#endif
