#ifndef ORRIN_DEFLATE_COMP_WINDOW_H
#define ORRIN_DEFLATE_COMP_WINDOW_H

#include "orrin_deflate_bit_writer.h"
#include "orrin_deflate_comp_tree.h"
#include "orrin_deflate_encode_engine.h"

#include <array>
#include <cstdint>
#include <memory>

namespace orrin {

// The matching side of the compressor: takes input into a 64 KB window (two
// 32 KB halves, the older one the dictionary), keeps hash chains of 3-byte
// strings, finds matches, turns the input into symbols with the strategy of
// the level, and holds the emitted blocks until the caller takes them.
class DeflateEncodeEngine::CompWindow {
public:
    enum STRATEGY : uint16_t {
        STRATEGY_STORED = 0,
        STRATEGY_FAST = 1,
        STRATEGY_LAZY = 2,
    };

    // Tuning of one level. good: a previous match this long quarters the
    // chain search; lazy: fast strategy: the longest match whose strings all
    // enter the hash chains, lazy strategy: the held match length from which
    // no further match is tried; nice: a match this long ends the search;
    // chain: the most chain links followed.
    struct Config {
        uint16_t good;
        uint16_t lazy;
        uint16_t nice;
        uint16_t chain;
        STRATEGY strategy;
    };

    static const std::array<Config, 10> c_config_table;

    static constexpr uint32_t WSIZE = 32768;
    static constexpr uint32_t WMASK = WSIZE - 1;
    static constexpr uint32_t WINDOW_SIZE = 2 * WSIZE;
    static constexpr uint32_t HASH_SIZE = 32768;
    static constexpr uint32_t HASH_MASK = HASH_SIZE - 1;
    static constexpr uint32_t MIN_MATCH = 3;
    static constexpr uint32_t MAX_MATCH = 258;
    // Lookahead kept while input is available: a longest match plus the
    // next string's hash bytes.
    static constexpr uint32_t MIN_LOOKAHEAD = MAX_MATCH + MIN_MATCH + 1;
    static constexpr uint32_t MAX_DIST = WSIZE - MIN_LOOKAHEAD;
    // A 3-byte match farther back than this costs more than its literals.
    static constexpr uint32_t TOO_FAR = 4096;
    // Holds one block: the cheapest of stored, fixed and dynamic is never
    // larger than the fixed-code form, at most 31 bits per symbol for
    // 16383 symbols (63485 bytes), plus a few bits of the previous block.
    static constexpr uint32_t PENDING_SIZE = 65536;
    static constexpr uint32_t STORED_BLOCK_MAX = 16379;

    explicit CompWindow(CompTree& tree);
    ~CompWindow();
    CompWindow(const CompWindow&) = delete;
    CompWindow& operator=(const CompWindow&) = delete;

    // Starts a run at the given level: hash heads and window cleared,
    // positions at 0, no match held, tuning from the level table, nothing
    // pending.
    void reset(uint32_t level);

    // Runs the level's strategy over the stream's input, emitting completed
    // blocks into the pending output and handing it out as space allows.
    // Without `finishing` it stops when it needs more input or output space
    // and returns false. With `finishing` it takes no new input, ends the
    // data with the final block and returns true once that block is made
    // (its bytes may still be pending); false means output space ran out.
    bool compress(CompStream& stream, bool finishing);

    // Copies pending output into the stream; true when none remains.
    bool flushPending(CompStream& stream);

private:
    struct Storage;

    void fillWindow(CompStream& stream);
    uint32_t readInput(CompStream& stream, uint8_t* dest, uint32_t size);
    void slideHash();
    uint32_t insertString(uint32_t pos);
    uint32_t longestMatch(uint32_t curMatch, uint32_t prevLength);
    bool emitBlock(CompStream& stream, bool last);
    bool compressStored(CompStream& stream, bool finishing);
    bool compressFast(CompStream& stream, bool finishing);
    bool compressLazy(CompStream& stream, bool finishing);

    CompTree& tree;
    std::unique_ptr<Storage> storage;
    std::unique_ptr<uint8_t[]> pending;
    DeflateBitWriter bits;
    uint32_t pendingOut = 0;
    uint16_t* prev;
    uint16_t* head;
    uint8_t* window;

    uint32_t strstart = 0;
    // Start of the current block in the window; negative once it slid out.
    int64_t blockStart = 0;
    uint32_t lookahead = 0;
    uint32_t matchLength = MIN_MATCH - 1;
    uint32_t matchStart = 0;
    uint32_t prevLength = MIN_MATCH - 1;
    uint32_t prevMatch = 0;
    bool matchAvailable = false;
    uint32_t goodMatch = 0;
    uint32_t lazyMatch = 0;
    uint32_t niceMatch = 0;
    uint32_t maxChain = 0;
    STRATEGY strategy = STRATEGY_STORED;
};

} // namespace orrin

#endif
