/*
 * Defines the server and client read and close callbacks with empty bodies that ignore their
 * arguments.
 */
#include "orrin_two_way_io_watcher.h"

namespace orrin {

void TwoWayIoWatcher::onServerRead(const uint8_t*, uint32_t)
{}

void TwoWayIoWatcher::onClientRead(const uint8_t*, uint32_t)
{}

void TwoWayIoWatcher::onServerClose()
{}

void TwoWayIoWatcher::onClientClose()
{}

} // namespace orrin
