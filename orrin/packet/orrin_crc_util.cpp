#include "orrin_crc_util.h"

#include <array>

namespace orrin {

namespace {

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;

// Eight tables let the update fold eight input bytes per step instead of one:
// table k maps a byte to its contribution after k further zero bytes. Table 0
// is the classic byte table; the result is the same as one byte at a time.
using SliceTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr SliceTables makeSliceTables()
{
    SliceTables tables{};
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) {
            c = (c & 1) ? (c >> 1) ^ CRC32_POLYNOMIAL : c >> 1;
        }
        tables[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; n++) {
        for (uint32_t k = 1; k < 8; k++) {
            uint32_t prev = tables[k - 1][n];
            tables[k][n] = (prev >> 8) ^ tables[0][prev & 0xFF];
        }
    }
    return tables;
}

constexpr SliceTables SLICE_TABLES = makeSliceTables();

} // namespace

const std::array<uint32_t, 256> CrcUtil::CRC32_TABLE = SLICE_TABLES[0];

uint32_t CrcUtil::updateCrc32(uint32_t crc, const uint8_t* data, uint32_t length)
{
    if (length == 0) {
        return crc;
    }
    uint32_t c = ~crc;
    while (length >= 8) {
        uint32_t lo = c ^ (uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 |
                           uint32_t(data[3]) << 24);
        c = SLICE_TABLES[7][lo & 0xFF] ^ SLICE_TABLES[6][(lo >> 8) & 0xFF] ^ SLICE_TABLES[5][(lo >> 16) & 0xFF] ^
            SLICE_TABLES[4][lo >> 24] ^ SLICE_TABLES[3][data[4]] ^ SLICE_TABLES[2][data[5]] ^
            SLICE_TABLES[1][data[6]] ^ SLICE_TABLES[0][data[7]];
        data += 8;
        length -= 8;
    }
    while (length-- != 0) {
        c = (c >> 8) ^ CRC32_TABLE[(c ^ *data++) & 0xFF];
    }
    return ~c;
}

} // namespace orrin
