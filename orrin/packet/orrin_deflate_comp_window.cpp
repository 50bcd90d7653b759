/*
 * Runs the deflate match search over a sliding window and feeds literals and matches to a
 * CompTree, which writes finished blocks into the pending bit buffer that flushPending copies to
 * the caller's stream. reset must run first: it clears state and picks stored, fast or lazy
 * matching from the level's configuration. Each strategy refills the window with fillWindow,
 * enters three-byte strings into the head and prev hash chains, looks up candidates with
 * longestMatch, and emits a block when tallying reports it full or input ends. A false return
 * means more input or more output space is needed.
 */
#include "orrin_deflate_comp_window.h"

#include "orrin_crc_util.h"

#include <cstring>

namespace orrin {

using CompWindow = DeflateEncodeEngine::CompWindow;

// Indexed by level 0 to 9; reset copies the row into goodMatch, lazyMatch, niceMatch, maxChain and
// strategy, so level 0 only stores, 1 to 3 match fast and 4 to 9 lazily.
const std::array<CompWindow::Config, 10> CompWindow::c_config_table = {{
    {0, 0, 0, 0, STRATEGY_STORED},
    {4, 4, 8, 4, STRATEGY_FAST},
    {4, 5, 16, 8, STRATEGY_FAST},
    {4, 6, 32, 32, STRATEGY_FAST},
    {4, 4, 16, 16, STRATEGY_LAZY},
    {8, 16, 32, 32, STRATEGY_LAZY},
    {8, 16, 128, 128, STRATEGY_LAZY},
    {8, 32, 128, 256, STRATEGY_LAZY},
    {32, 128, 258, 1024, STRATEGY_LAZY},
    {32, 258, 258, 4096, STRATEGY_LAZY},
}};

// Chain links, hash heads and the window in one allocation.
struct CompWindow::Storage {
    // head maps a three-byte hash to the latest position with it and prev links each position to
    // the previous one with the same hash; 0 ends a chain, so position 0 is never offered as a
    // match.
    uint16_t prev[WSIZE];
    uint16_t head[HASH_SIZE];
    uint8_t window[WINDOW_SIZE];
};

namespace {

inline uint16_t load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Length of the common prefix of two strings, at most MAX_MATCH bytes;
// compares eight bytes at a time and never reads past the 258th byte.
inline uint32_t commonLength(const uint8_t* scan, const uint8_t* match)
{
    uint32_t len = 0;
    while (len < 256) {
        uint64_t diff = load64(scan + len) ^ load64(match + len);
        if (diff != 0) {
            // On little-endian hosts the first differing byte holds the lowest set bit: diff
            // 0x0000000000FF0000 has 16 trailing zeros, so 2 bytes match.
            if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
                return len + uint32_t(__builtin_ctzll(diff)) / 8;
            } else {
                return len + uint32_t(__builtin_clzll(diff)) / 8;
            }
        }
        len += 8;
    }
    while (len < CompWindow::MAX_MATCH && scan[len] == match[len]) {
        len++;
    }
    return len;
}

} // namespace

CompWindow::CompWindow(CompTree& tree)
    : tree(tree), storage(new Storage()), pending(new uint8_t[PENDING_SIZE]), bits(pending.get()), prev(storage->prev),
      head(storage->head), window(storage->window)
{}

CompWindow::~CompWindow() = default;

// level must be 0 to 9, since it indexes c_config_table.
void CompWindow::reset(uint32_t level)
{
    std::memset(head, 0, sizeof storage->head);
    // A fresh window makes a run's output depend on its own input only: the
    // match search may look at bytes past the lookahead.
    std::memset(window, 0, sizeof storage->window);
    strstart = 0;
    blockStart = 0;
    lookahead = 0;
    matchLength = prevLength = MIN_MATCH - 1;
    matchStart = prevMatch = 0;
    matchAvailable = false;
    const Config& config = c_config_table[level];
    goodMatch = config.good;
    lazyMatch = config.lazy;
    niceMatch = config.nice;
    maxChain = config.chain;
    strategy = config.strategy;
    bits.reset();
    pendingOut = 0;
}

// Copies as much pending output as fits; only when all of it has gone does it drop the buffer and
// return true, so false means the caller must supply more output space.
bool CompWindow::flushPending(CompStream& stream)
{
    uint32_t n = bits.size() - pendingOut;
    if (n > stream.availOut) {
        n = stream.availOut;
    }
    if (n != 0) {
        std::memcpy(stream.nextOut, bits.data() + pendingOut, n);
        stream.nextOut += n;
        stream.availOut -= n;
        stream.totalOut += n;
        pendingOut += n;
    }
    if (pendingOut == bits.size()) {
        bits.drop();
        pendingOut = 0;
        return true;
    }
    return false;
}

uint32_t CompWindow::readInput(CompStream& stream, uint8_t* dest, uint32_t size)
{
    uint32_t n = stream.availIn < size ? stream.availIn : size;
    if (n == 0) {
        return 0;
    }
    std::memcpy(dest, stream.nextIn, n);
    if (stream.checksumFlags & CHECKSUM_ADLER32) {
        stream.adler32 = updateAdler32(stream.adler32, dest, n);
    }
    if (stream.checksumFlags & CHECKSUM_CRC32) {
        stream.crc32 = CrcUtil::updateCrc32(stream.crc32, dest, n);
    }
    stream.nextIn += n;
    stream.availIn -= n;
    stream.totalIn += n;
    return n;
}

// Runs after the window slid down by WSIZE; positions that fall below the window become 0, which
// ends their chains.
void CompWindow::slideHash()
{
    for (uint32_t n = 0; n < HASH_SIZE; n++) {
        uint32_t m = head[n];
        head[n] = uint16_t(m >= WSIZE ? m - WSIZE : 0);
    }
    for (uint32_t n = 0; n < WSIZE; n++) {
        uint32_t m = prev[n];
        prev[n] = uint16_t(m >= WSIZE ? m - WSIZE : 0);
    }
}

void CompWindow::fillWindow(CompStream& stream)
{
    do {
        uint32_t more = WINDOW_SIZE - lookahead - strstart;
        // Once the position is too far up for a longest match with full
        // lookahead, the upper half becomes the dictionary.
        if (strstart >= WSIZE + MAX_DIST) {
            std::memcpy(window, window + WSIZE, WSIZE);
            matchStart -= WSIZE;
            strstart -= WSIZE;
            blockStart -= WSIZE;
            slideHash();
            more += WSIZE;
        }
        if (stream.availIn == 0) {
            break;
        }
        lookahead += readInput(stream, window + strstart + lookahead, more);
    } while (lookahead < MIN_LOOKAHEAD && stream.availIn != 0);
}

// The hash of the three bytes at pos, ((h << 5) ^ byte) & HASH_MASK rolled
// over them: with 5-bit shifts in 15 bits only the last three bytes count,
// so it can be computed directly.
uint32_t CompWindow::insertString(uint32_t pos)
{
    const uint8_t* s = window + pos;
    uint32_t h = ((uint32_t(s[0]) << 10) ^ (uint32_t(s[1]) << 5) ^ s[2]) & HASH_MASK;
    uint32_t chainHead = head[h];
    // The old head becomes the link of pos and is returned as the newest earlier candidate, or 0
    // when there is none.
    prev[pos & WMASK] = uint16_t(chainHead);
    head[h] = uint16_t(pos);
    return chainHead;
}

uint32_t CompWindow::longestMatch(uint32_t curMatch, uint32_t prevLen)
{
    uint32_t chain = maxChain;
    const uint8_t* scan = window + strstart;
    uint32_t bestLen = prevLen;
    // A match longer than the lookahead could not be used, so searching stops at the smaller
    // bound.
    uint32_t nice = niceMatch < lookahead ? niceMatch : lookahead;
    const uint32_t limit = strstart > MAX_DIST ? strstart - MAX_DIST : 0;
    // Once the held match reaches goodMatch, only a quarter of the chain is searched.
    if (prevLen >= goodMatch) {
        chain >>= 2;
    }
    const uint16_t scanStart = load16(scan);
    // scanEnd holds the bytes at bestLen - 1 and bestLen, so a candidate must agree on both to
    // beat the best.
    uint16_t scanEnd = load16(scan + bestLen - 1);
    do {
        const uint8_t* match = window + curMatch;
        // Only a candidate that matches at the current best end and at the
        // start can be longer; most are rejected by these two loads.
        if (load16(match + bestLen - 1) != scanEnd || load16(match) != scanStart) {
            continue;
        }
        uint32_t len = commonLength(scan, match);
        if (len > bestLen) {
            matchStart = curMatch;
            bestLen = len;
            if (len >= nice) {
                break;
            }
            scanEnd = load16(scan + bestLen - 1);
        }
    } while ((curMatch = prev[curMatch & WMASK]) > limit && --chain != 0);
    // A match can run past the lookahead into leftover bytes, so a 10-byte match with 6 bytes of
    // lookahead returns 6.
    return bestLen <= lookahead ? bestLen : lookahead;
}

bool CompWindow::emitBlock(CompStream& stream, bool last)
{
    // blockStart turns negative once the window slides past the block's start; the raw bytes are
    // then gone and a null pointer tells flushBlock not to store them.
    const uint8_t* stored = blockStart >= 0 ? window + blockStart : nullptr;
    tree.flushBlock(bits, stored, uint32_t(int64_t(strstart) - blockStart), last);
    blockStart = strstart;
    return flushPending(stream);
}

bool CompWindow::compress(CompStream& stream, bool finishing)
{
    switch (strategy) {
    case STRATEGY_STORED:
        return compressStored(stream, finishing);
    case STRATEGY_FAST:
        return compressFast(stream, finishing);
    case STRATEGY_LAZY:
        break;
    }
    return compressLazy(stream, finishing);
}

bool CompWindow::compressStored(CompStream& stream, bool finishing)
{
    for (;;) {
        if (lookahead <= 1) {
            fillWindow(stream);
            if (lookahead == 0) {
                if (!finishing) {
                    return false;
                }
                break;
            }
        }
        strstart += lookahead;
        lookahead = 0;
        // A block longer than STORED_BLOCK_MAX is cut there and the surplus goes back into the
        // lookahead for the next round.
        int64_t maxStart = blockStart + STORED_BLOCK_MAX;
        if (int64_t(strstart) >= maxStart) {
            lookahead = uint32_t(int64_t(strstart) - maxStart);
            strstart = uint32_t(maxStart);
            if (!emitBlock(stream, false)) {
                return false;
            }
        }
        // The block must stay inside the window when it slides.
        if (int64_t(strstart) - blockStart >= int64_t(MAX_DIST)) {
            if (!emitBlock(stream, false)) {
                return false;
            }
        }
    }
    emitBlock(stream, true);
    return true;
}

bool CompWindow::compressFast(CompStream& stream, bool finishing)
{
    for (;;) {
        if (lookahead < MIN_LOOKAHEAD) {
            fillWindow(stream);
            // Unless finishing, stop short of MIN_LOOKAHEAD so every search sees full lookahead;
            // the tail is coded only when finishing.
            if (lookahead < MIN_LOOKAHEAD && !finishing) {
                return false;
            }
            if (lookahead == 0) {
                break;
            }
        }
        uint32_t hashHead = 0;
        if (lookahead >= MIN_MATCH) {
            hashHead = insertString(strstart);
        }
        if (hashHead != 0 && strstart - hashHead <= MAX_DIST) {
            matchLength = longestMatch(hashHead, MIN_MATCH - 1);
        }
        bool full;
        if (matchLength >= MIN_MATCH) {
            full = tree.tallyMatch(strstart - matchStart, matchLength);
            lookahead -= matchLength;
            // With a match of length 4, the loop inserts strstart + 1 to + 3 and strstart ends 4
            // bytes on; longer matches skip their bytes without hashing them.
            if (matchLength <= lazyMatch && lookahead >= MIN_MATCH) {
                // Short matches: enter every string they cover.
                matchLength--;
                do {
                    strstart++;
                    insertString(strstart);
                } while (--matchLength != 0);
                strstart++;
            } else {
                strstart += matchLength;
                matchLength = 0;
            }
        } else {
            full = tree.tallyLiteral(window[strstart]);
            lookahead--;
            strstart++;
        }
        // When output space runs out the call returns false, and the next call continues from the
        // same window state.
        if (full && !emitBlock(stream, false)) {
            return false;
        }
    }
    emitBlock(stream, true);
    return true;
}

bool CompWindow::compressLazy(CompStream& stream, bool finishing)
{
    for (;;) {
        if (lookahead < MIN_LOOKAHEAD) {
            fillWindow(stream);
            if (lookahead < MIN_LOOKAHEAD && !finishing) {
                return false;
            }
            if (lookahead == 0) {
                break;
            }
        }
        uint32_t hashHead = 0;
        if (lookahead >= MIN_MATCH) {
            hashHead = insertString(strstart);
        }
        // The match found at the previous position is held; look for a
        // better one here unless it is already good enough.
        prevLength = matchLength;
        prevMatch = matchStart;
        matchLength = MIN_MATCH - 1;
        // The search starts from the held length, so only a longer match replaces it, and none is
        // tried once the held one reaches lazyMatch.
        if (hashHead != 0 && prevLength < lazyMatch && strstart - hashHead <= MAX_DIST) {
            matchLength = longestMatch(hashHead, prevLength);
            // A bare MIN_MATCH match farther back than TOO_FAR is treated as no match.
            if (matchLength == MIN_MATCH && strstart - matchStart > TOO_FAR) {
                matchLength = MIN_MATCH - 1;
            }
        }
        if (prevLength >= MIN_MATCH && matchLength <= prevLength) {
            // The held match wins: record it and enter the strings it covers
            // (the first two are already in).
            uint32_t maxInsert = strstart + lookahead - MIN_MATCH;
            // The held match began one byte back. With a held length 5, lookahead drops by 4, the
            // loop runs 3 times and strstart ends 4 further on, just past the match.
            bool full = tree.tallyMatch(strstart - 1 - prevMatch, prevLength);
            lookahead -= prevLength - 1;
            prevLength -= 2;
            do {
                if (++strstart <= maxInsert) {
                    insertString(strstart);
                }
            } while (--prevLength != 0);
            matchAvailable = false;
            matchLength = MIN_MATCH - 1;
            strstart++;
            if (full && !emitBlock(stream, false)) {
                return false;
            }
        } else if (matchAvailable) {
            // The new match is longer: the held position becomes a literal.
            bool drained = true;
            // The held byte at strstart - 1 goes out as a literal; strstart advances before a
            // false return so the byte is not tallied twice.
            if (tree.tallyLiteral(window[strstart - 1])) {
                drained = emitBlock(stream, false);
            }
            strstart++;
            lookahead--;
            if (!drained) {
                return false;
            }
        } else {
            matchAvailable = true;
            strstart++;
            lookahead--;
        }
    }
    // A position still held at the end goes out as a literal before the final block.
    if (matchAvailable) {
        tree.tallyLiteral(window[strstart - 1]);
        matchAvailable = false;
    }
    emitBlock(stream, true);
    return true;
}

} // namespace orrin
