/*
 * Sends raw Ethernet frames out of one named network interface through a Linux AF_PACKET socket.
 * The constructor opens the socket and turns the name into an interface index with SIOCGIFINDEX,
 * closing the socket again if any step fails. writeMessage then addresses each frame to that index
 * with sendto, and close shuts the socket.
 */
#include "orrin_unix_socket_ethernet_message_writer.h"

#include "orrin_system.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace orrin {

UnixSocketEthernetMessageWriter::UnixSocketEthernetMessageWriter(const char* interfaceName) : interfaceIndex(0)
{
    if (interfaceName == nullptr)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    // Checked before anything uses the name: the request holds 15 bytes and
    // a NUL, and a longer name would be cut to another interface's name.
    const size_t nameLength = strnlen(interfaceName, MAX_INTERFACE_NAME + 1);
    // strnlen stops one byte past the limit, so a name with no NUL within that bound is still
    // rejected as too long and is not scanned any further.
    if (nameLength > MAX_INTERFACE_NAME)
        ORRIN_RAISEF(ErrorCode::INVALID_ARGUMENT, "Interface name is too long: %s.", interfaceName);

    // The socket must exist before the lookup because the ioctl needs its descriptor; ETH_P_ALL is
    // passed in network byte order.
    socket.open(AF_PACKET, SOCK_RAW, htons(ETH_P_ALL));
    try {
        struct ifreq request;
        // Only nameLength bytes are copied, so the zero fill supplies the terminating NUL.
        std::memset(&request, 0, sizeof(request));
        std::memcpy(request.ifr_name, interfaceName, nameLength);
        if (::ioctl(socket.getDescriptor(), SIOCGIFINDEX, &request) != 0) {
            // Only ENODEV is reported as a missing interface; any other errno becomes
            // SYSCALL_FAILED.
            if (errno == ENODEV)
                ORRIN_RAISEF(ErrorCode::NOT_FOUND, "No interface found: %s.", interfaceName);
            ORRIN_RAISE(ErrorCode::SYSCALL_FAILED, "Failed at ioctl( SIOCGIFINDEX ).");
        }
        if (request.ifr_ifindex == 0)
            ORRIN_RAISEF(ErrorCode::NOT_FOUND, "No interface found: %s.", interfaceName);
        interfaceIndex = request.ifr_ifindex;
    } catch (...) {
        socket.close();
        throw;
    }
}

UnixSocketEthernetMessageWriter::~UnixSocketEthernetMessageWriter() {}

void UnixSocketEthernetMessageWriter::writeMessage(const uint8_t* frame, uint32_t length)
{
    // A null frame is accepted only with a length of 0.
    if (frame == nullptr && length != 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    struct sockaddr_ll address;
    std::memset(&address, 0, sizeof(address));
    address.sll_family = AF_PACKET;
    address.sll_protocol = htons(ETH_P_ALL);
    address.sll_ifindex = interfaceIndex;
    socket.sendto(frame, length, reinterpret_cast<const struct sockaddr*>(&address), sizeof(address));
}

void UnixSocketEthernetMessageWriter::close()
{
    socket.close();
}

} // namespace orrin
