#ifndef ORRIN_CRC_UTIL_H
#define ORRIN_CRC_UTIL_H

#include <array>
#include <cstdint>

namespace orrin {

// CRC-32 as gzip, Ethernet and PNG use it: the reflected polynomial
// 0xEDB88320, register complemented before and after every update, so that a
// run starts from 0 and updates can be chained over consecutive pieces.
class CrcUtil {
public:
    // The byte-at-a-time table of the reflected polynomial: entry n is the
    // register after shifting the byte n through eight steps.
    static const std::array<uint32_t, 256> CRC32_TABLE;

    // The CRC-32 of `length` bytes at `data` continued from `crc` (0 for a
    // fresh run). A length of 0 returns `crc` unchanged without reading data.
    static uint32_t updateCrc32(uint32_t crc, const uint8_t* data, uint32_t length);
};

} // namespace orrin

#endif
