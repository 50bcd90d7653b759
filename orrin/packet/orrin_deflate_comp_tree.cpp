/*
 * Turns one block's tallied symbols into deflate output. It builds Huffman trees from symbol
 * frequencies, estimates the block's size with its own trees (optLen), with the fixed trees
 * (staticLen) and stored raw, and writes the cheapest form. An entry in symDist and symLc is a
 * literal when the distance is 0 and otherwise a match whose symLc holds length minus MIN_MATCH.
 * flushBlock builds the literal, distance and code-length trees, emits the block and calls
 * initBlock to clear counts for the next one. All trees, the heap and the symbol buffers live in
 * one Storage allocation that the member pointers alias.
 */
#include "orrin_deflate_comp_tree.h"

#include <cstring>

namespace orrin {

using CompTree = DeflateEncodeEngine::CompTree;
using Code = CompTree::Code;

namespace {

// Code-length alphabet symbols that repeat instead of naming a length.
constexpr uint32_t REP_3_6 = 16;
// Symbol 17 repeats a zero length 3 to 10 times and symbol 18 repeats it 11 to 138 times; sendTree
// writes the count minus 3 or minus 11 as their extra bits.
constexpr uint32_t REPZ_3_10 = 17;
constexpr uint32_t REPZ_11_138 = 18;

// Extra bits after each length code 0 to 28; code 28 stands for length 258 alone and needs none.
constexpr std::array<uint8_t, 29> LENGTH_EXTRA_BITS = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance code c covers 1 << DISTANCE_EXTRA_BITS[c] distances, so codes 0 to 3 name distances 1
// to 4 exactly.
constexpr std::array<uint8_t, 30> DISTANCE_EXTRA_BITS = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::array<uint8_t, 19> CODE_LENGTH_EXTRA_BITS = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};

// Reverses the low len bits, e.g. 6 (110) with len 3 gives 3 (011); codes are kept reversed
// because deflate sends Huffman codes from their top bit while other fields are packed from their
// low bit.
constexpr uint32_t reverseBits(uint32_t code, uint32_t len)
{
    uint32_t reversed = 0;
    for (uint32_t i = 0; i < len; i++) {
        reversed = (reversed << 1) | (code & 1);
        code >>= 1;
    }
    return reversed;
}

// Canonical fixed literal/length code: symbols 0 to 143 get 8 bits, 144 to 255 get 9, 256 to 279
// get 7 and 280 to 287 get 8. The 7-bit codes start at 0, the 8-bit ones at (0 + 24) << 1 = 48 and
// the 9-bit ones at (48 + 152) << 1 = 400, so symbol 0 gets 48, 280 gets 192 and 144 gets 400,
// each stored reversed.
constexpr std::array<Code, 288> makeFixedLiteralTree()
{
    std::array<Code, 288> tree{};
    std::array<uint32_t, 16> count{};
    for (uint32_t n = 0; n < 288; n++) {
        uint16_t len = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
        tree[n].len = len;
        count[len]++;
    }
    std::array<uint32_t, 16> next{};
    uint32_t code = 0;
    for (uint32_t bits = 1; bits < 16; bits++) {
        code = (code + count[bits - 1]) << 1;
        next[bits] = code;
    }
    for (uint32_t n = 0; n < 288; n++) {
        tree[n].code = uint16_t(reverseBits(next[tree[n].len]++, tree[n].len));
    }
    return tree;
}

constexpr std::array<Code, 30> makeFixedDistanceTree()
{
    std::array<Code, 30> tree{};
    for (uint32_t n = 0; n < 30; n++) {
        tree[n].len = 5;
        tree[n].code = uint16_t(reverseBits(n, 5));
    }
    return tree;
}

// First length of each length code: codes 0 to 7 start at 3 to 10, code 8 at 11 with one extra bit
// for 11 and 12, up to code 27 at 227, whose five extra bits reach 258.
constexpr std::array<uint16_t, 29> makeBaseLength()
{
    std::array<uint16_t, 29> base{};
    uint32_t length = 3;
    for (uint32_t code = 0; code < 28; code++) {
        base[code] = uint16_t(length);
        length += 1u << LENGTH_EXTRA_BITS[code];
    }
    // 258 has a code of its own although code 27 could reach it.
    base[28] = 258;
    return base;
}

// Maps length minus 3 (0 to 255) to its length code; codes 0 to 27 fill all 256 entries, e.g.
// length 12 is entry 9 with code 8, and entry 255 is then overwritten so 258 uses code 28.
constexpr std::array<uint8_t, 256> makeLengthCode()
{
    std::array<uint8_t, 256> table{};
    uint32_t index = 0;
    for (uint32_t code = 0; code < 28; code++) {
        for (uint32_t n = 0; n < (1u << LENGTH_EXTRA_BITS[code]); n++) {
            table[index++] = uint8_t(code);
        }
    }
    table[255] = 28;
    return table;
}

// First distance of each distance code, e.g. code 4 starts at 5 and with one extra bit covers 5
// and 6; code 29 starts at 24577.
constexpr std::array<uint16_t, 30> makeBaseDistance()
{
    std::array<uint16_t, 30> base{};
    uint32_t distance = 1;
    for (uint32_t code = 0; code < 30; code++) {
        base[code] = uint16_t(distance);
        distance += 1u << DISTANCE_EXTRA_BITS[code];
    }
    return base;
}

// Entries 0 to 255 map distance minus 1 for distances 1 to 256 (codes 0 to 15); the upper half
// maps 256 plus (distance minus 1) >> 7, starting at entry 258. Distance 300 gives 299 >> 7 = 2,
// entry 258, code 16, whose base 257 and seven extra bits cover 257 to 384.
constexpr std::array<uint8_t, 512> makeDistanceCode()
{
    std::array<uint8_t, 512> table{};
    uint32_t d = 0;
    uint32_t code = 0;
    for (; code < 16; code++) {
        for (uint32_t n = 0; n < (1u << DISTANCE_EXTRA_BITS[code]); n++) {
            table[d++] = uint8_t(code);
        }
    }
    // From distance 257 on every code spans a multiple of 128 distances.
    d >>= 7;
    for (; code < 30; code++) {
        for (uint32_t n = 0; n < (1u << (DISTANCE_EXTRA_BITS[code] - 7)); n++) {
            table[256 + d++] = uint8_t(code);
        }
    }
    return table;
}

} // namespace

const std::array<Code, 288> CompTree::c_ltree = makeFixedLiteralTree();
const std::array<Code, 30> CompTree::c_dtree = makeFixedDistanceTree();
const std::array<uint8_t, 256> CompTree::c_length_code = makeLengthCode();
const std::array<uint8_t, 512> CompTree::c_dist_code = makeDistanceCode();
const std::array<uint16_t, 29> CompTree::c_base_length = makeBaseLength();
const std::array<uint8_t, 29> CompTree::c_lbits = LENGTH_EXTRA_BITS;
const std::array<uint16_t, 30> CompTree::c_base_dist = makeBaseDistance();
const std::array<uint8_t, 30> CompTree::c_dbits = DISTANCE_EXTRA_BITS;
// Order in which the 19 code-length code lengths are sent; buildCodeLengthTree drops trailing
// zeros in this order.
const std::array<uint8_t, 19> CompTree::c_bl_order = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

struct CompTree::Storage {
    Node dynLtree[HEAP_SIZE];
    Node dynDtree[2 * D_CODES + 1];
    Node blTree[2 * BL_CODES + 1];
    uint16_t blCount[MAX_BITS + 1];
    int heap[HEAP_SIZE];
    uint8_t depth[HEAP_SIZE];
    uint16_t symDist[SYM_BUFFER_SIZE];
    uint8_t symLc[SYM_BUFFER_SIZE];
};

// extraBase LITERALS + 1 makes only length symbols of the literal tree look up extra bits; the
// code-length tree has no fixed tree, so its build adds nothing to staticLen.
CompTree::CompTree()
    : storage(new Storage()), dynLtree(storage->dynLtree), dynDtree(storage->dynDtree), blTree(storage->blTree),
      symDist(storage->symDist), symLc(storage->symLc)
{
    lDesc = TreeDesc{dynLtree, c_ltree.data(), c_lbits.data(), LITERALS + 1, L_CODES, MAX_BITS, 0};
    dDesc = TreeDesc{dynDtree, c_dtree.data(), c_dbits.data(), 0, D_CODES, MAX_BITS, 0};
    blDesc = TreeDesc{blTree, nullptr, CODE_LENGTH_EXTRA_BITS.data(), 0, BL_CODES, MAX_BL_BITS, 0};
    initBlock();
}

CompTree::~CompTree() = default;

void CompTree::reset(uint32_t newLevel)
{
    level = newLevel;
    initBlock();
}

// END_BLOCK starts at frequency 1 because compressBlock ends every block with it.
void CompTree::initBlock()
{
    for (uint32_t n = 0; n < L_CODES; n++) {
        dynLtree[n].freq = 0;
    }
    for (uint32_t n = 0; n < D_CODES; n++) {
        dynDtree[n].freq = 0;
    }
    for (uint32_t n = 0; n < BL_CODES; n++) {
        blTree[n].freq = 0;
    }
    dynLtree[END_BLOCK].freq = 1;
    optLen = 0;
    staticLen = 0;
    symCount = 0;
}

// Heap order: lower frequency first, and among equal frequencies the shallower
// subtree, which keeps the code lengths short.
void CompTree::siftDown(const Node* tree, int k)
{
    int* heap = storage->heap;
    const uint8_t* depth = storage->depth;
    auto lessThan = [tree, depth](int n, int m) {
        return tree[n].freq < tree[m].freq || (tree[n].freq == tree[m].freq && depth[n] <= depth[m]);
    };
    int v = heap[k];
    int j = k << 1;
    // The heap is 1-based: position k has children 2k and 2k + 1, and the smaller child moves up
    // until v fits.
    while (j <= heapLen) {
        if (j < heapLen && lessThan(heap[j + 1], heap[j])) {
            j++;
        }
        if (lessThan(v, heap[j])) {
            break;
        }
        heap[k] = heap[j];
        k = j;
        j <<= 1;
    }
    heap[k] = v;
}

void CompTree::buildTree(TreeDesc& desc)
{
    Node* tree = desc.tree;
    int* heap = storage->heap;
    uint8_t* depth = storage->depth;
    int maxCode = -1;

    heapLen = 0;
    heapMax = int(HEAP_SIZE);
    // Each used symbol enters the heap as a leaf; unused ones get length 0 and receive no code.
    for (int n = 0; n < int(desc.elems); n++) {
        if (tree[n].freq != 0) {
            heap[++heapLen] = maxCode = n;
            depth[n] = 0;
        } else {
            tree[n].len = 0;
        }
    }
    // A decoder needs at least two codes, so force one or two with a dummy
    // frequency; they cost nothing in the data.
    while (heapLen < 2) {
        // The dummy is the symbol after maxCode while maxCode is below 2, otherwise symbol 0; with
        // only symbol 0 used, symbol 1 is forced. The estimate adjustments offset the dummy
        // frequency of 1.
        int node = heap[++heapLen] = (maxCode < 2 ? ++maxCode : 0);
        tree[node].freq = 1;
        depth[node] = 0;
        optLen--;
        if (desc.staticTree != nullptr) {
            staticLen -= desc.staticTree[node].len;
        }
    }
    desc.maxCode = maxCode;

    for (int n = heapLen / 2; n >= 1; n--) {
        siftDown(tree, n);
    }

    // Join the two least frequent nodes until one is left; the removed nodes
    // go to the top of the heap array, parents before their children.
    int node = int(desc.elems);
    do {
        int n = heap[1];
        heap[1] = heap[heapLen--];
        siftDown(tree, 1);
        int m = heap[1];
        heap[--heapMax] = n;
        heap[--heapMax] = m;
        tree[node].freq = uint16_t(tree[n].freq + tree[m].freq);
        depth[node] = uint8_t((depth[n] >= depth[m] ? depth[n] : depth[m]) + 1);
        tree[n].parent = tree[m].parent = uint16_t(node);
        heap[1] = node++;
        siftDown(tree, 1);
    } while (heapLen >= 2);
    heap[--heapMax] = heap[1];

    computeBitLengths(desc);
    assignCodes(tree, maxCode);
}

void CompTree::computeBitLengths(TreeDesc& desc)
{
    Node* tree = desc.tree;
    const int* heap = storage->heap;
    uint16_t* blCount = storage->blCount;
    const int maxLength = int(desc.maxLength);
    int overflow = 0;

    for (uint32_t bits = 0; bits <= MAX_BITS; bits++) {
        blCount[bits] = 0;
    }
    // Depths top-down: the root has length 0, every child one more than its parent.
    tree[heap[heapMax]].len = 0;
    int h;
    for (h = heapMax + 1; h < int(HEAP_SIZE); h++) {
        int n = heap[h];
        int bits = tree[tree[n].parent].len + 1;
        // Depths above desc.maxLength are clipped and counted as overflow for the repair below.
        if (bits > maxLength) {
            bits = maxLength;
            overflow++;
        }
        tree[n].len = uint16_t(bits);
        // Nodes past maxCode are internal: they pass their length on to children but enter no
        // count or estimate.
        if (n > desc.maxCode) {
            continue;
        }
        blCount[bits]++;
        // A leaf adds frequency times (code length plus extra bits); a length symbol seen 10 times
        // with a 7-bit code and 2 extra bits adds 90.
        int xbits = n >= int(desc.extraBase) ? desc.extraBits[n - desc.extraBase] : 0;
        int64_t f = tree[n].freq;
        optLen += f * (bits + xbits);
        if (desc.staticTree != nullptr) {
            staticLen += f * (desc.staticTree[n].len + xbits);
        }
    }
    if (overflow == 0) {
        return;
    }

    // Leaves deeper than the limit were cut to it. Make room by moving a leaf
    // of the deepest shorter level one down, which frees a slot for two of
    // the overflowing leaves.
    do {
        int bits = maxLength - 1;
        while (blCount[bits] == 0) {
            bits--;
        }
        // Each pass turns one leaf at depth bits into two at bits + 1 and takes one from the limit
        // level, so the leaf count is unchanged while the code space frees room for two clipped
        // leaves.
        blCount[bits]--;
        blCount[bits + 1] += 2;
        blCount[maxLength]--;
        overflow -= 2;
    } while (overflow > 0);

    // Hand the corrected lengths out again, the longest to the least
    // frequent leaves (the heap array holds them in frequency order).
    for (int bits = maxLength; bits != 0; bits--) {
        int n = blCount[bits];
        while (n != 0) {
            // h continues down from the end of the depth pass, visiting leaves from least to most
            // frequent.
            int m = heap[--h];
            if (m > desc.maxCode) {
                continue;
            }
            if (tree[m].len != bits) {
                // optLen is corrected by the change in length times frequency so the estimate
                // matches the new lengths.
                optLen += (int64_t(bits) - tree[m].len) * tree[m].freq;
                tree[m].len = uint16_t(bits);
            }
            n--;
        }
    }
}

// Canonical codes count up in symbol order within each length: lengths 2, 1, 3, 3 for symbols 0 to
// 3 give codes 10, 0, 110, 111 before reversal.
void CompTree::assignCodes(Node* tree, int maxCode)
{
    const uint16_t* blCount = storage->blCount;
    uint32_t nextCode[MAX_BITS + 1];
    uint32_t code = 0;
    nextCode[0] = 0;
    for (uint32_t bits = 1; bits <= MAX_BITS; bits++) {
        code = (code + blCount[bits - 1]) << 1;
        nextCode[bits] = code;
    }
    for (int n = 0; n <= maxCode; n++) {
        uint32_t len = tree[n].len;
        if (len != 0) {
            tree[n].code = uint16_t(reverseBits(nextCode[len]++, len));
        }
    }
}

// Counts into blTree the code-length symbols sendTree will emit for this tree. Runs shorter than
// minCount go as plain lengths; a longer nonzero run sends its length once, unless it repeats the
// previous run, then 16; zero runs use 17 or 18.
void CompTree::scanTree(Node* tree, int maxCode)
{
    int prevLen = -1;
    int nextLen = tree[0].len;
    int count = 0;
    // A zero run may take up to 138 entries; a nonzero run needs 4 (one plain length plus at least
    // 3 repeats) and may take 7.
    int maxCount = nextLen == 0 ? 138 : 7;
    int minCount = nextLen == 0 ? 3 : 4;

    // A guard length that equals no real one ends the last run.
    tree[maxCode + 1].len = 0xFFFF;
    for (int n = 0; n <= maxCode; n++) {
        int curLen = nextLen;
        nextLen = tree[n + 1].len;
        if (++count < maxCount && curLen == nextLen) {
            continue;
        }
        if (count < minCount) {
            blTree[curLen].freq = uint16_t(blTree[curLen].freq + count);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                blTree[curLen].freq++;
            }
            blTree[REP_3_6].freq++;
        } else if (count <= 10) {
            blTree[REPZ_3_10].freq++;
        } else {
            blTree[REPZ_11_138].freq++;
        }
        count = 0;
        prevLen = curLen;
        if (nextLen == 0) {
            maxCount = 138;
            minCount = 3;
        } else if (curLen == nextLen) {
            maxCount = 6;
            minCount = 3;
        } else {
            maxCount = 7;
            minCount = 4;
        }
    }
}

// Must walk the same runs as scanTree so every symbol sent was counted. For lengths 8, 8, 8, 8, 8
// then 0, count 5 stops at the 0, 8 is sent, count drops to 4 and 16 follows with 2 bits holding
// 1.
void CompTree::sendTree(DeflateBitWriter& out, const Node* tree, int maxCode)
{
    int prevLen = -1;
    int nextLen = tree[0].len;
    int count = 0;
    int maxCount = nextLen == 0 ? 138 : 7;
    int minCount = nextLen == 0 ? 3 : 4;
    auto send = [&out, this](int symbol) { out.putBits(blTree[symbol].code, blTree[symbol].len); };

    // The guard written by scanTree is still in place.
    for (int n = 0; n <= maxCode; n++) {
        int curLen = nextLen;
        nextLen = tree[n + 1].len;
        if (++count < maxCount && curLen == nextLen) {
            continue;
        }
        if (count < minCount) {
            do {
                send(curLen);
            } while (--count != 0);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                send(curLen);
                count--;
            }
            send(REP_3_6);
            out.putBits(uint32_t(count - 3), 2);
        } else if (count <= 10) {
            send(REPZ_3_10);
            out.putBits(uint32_t(count - 3), 3);
        } else {
            send(REPZ_11_138);
            out.putBits(uint32_t(count - 11), 7);
        }
        count = 0;
        prevLen = curLen;
        if (nextLen == 0) {
            maxCount = 138;
            minCount = 3;
        } else if (curLen == nextLen) {
            maxCount = 6;
            minCount = 3;
        } else {
            maxCount = 7;
            minCount = 4;
        }
    }
}

// Returns the c_bl_order index of the last length to send, never below 3; building blDesc already
// added the cost of the encoded lengths, and this adds 3 bits per sent length plus 14 header bits.
int CompTree::buildCodeLengthTree()
{
    scanTree(dynLtree, lDesc.maxCode);
    scanTree(dynDtree, dDesc.maxCode);
    buildTree(blDesc);
    // At least four code-length code lengths are sent; trailing zeros in the
    // transmission order are left out.
    int maxIndex;
    for (maxIndex = int(BL_CODES) - 1; maxIndex >= 3; maxIndex--) {
        if (blTree[c_bl_order[maxIndex]].len != 0) {
            break;
        }
    }
    optLen += 3 * (int64_t(maxIndex) + 1) + 5 + 5 + 4;
    return maxIndex;
}

// The counts go biased by 257, 1 and 4, then three bits per code-length length in c_bl_order
// order, then both trees' lengths.
void CompTree::sendAllTrees(DeflateBitWriter& out, int lcodes, int dcodes, int blcodes)
{
    out.putBits(uint32_t(lcodes - 257), 5); // HLIT
    out.putBits(uint32_t(dcodes - 1), 5); // HDIST
    out.putBits(uint32_t(blcodes - 4), 4); // HCLEN
    for (int rank = 0; rank < blcodes; rank++) {
        out.putBits(blTree[c_bl_order[rank]].len, 3);
    }
    sendTree(out, dynLtree, lcodes - 1);
    sendTree(out, dynDtree, dcodes - 1);
}

// Works with Code tables and Node trees alike. A match of length 12 (lc = 12 - MIN_MATCH) has
// length code 8, sent as symbol LITERALS + 9 with extra value 12 - 11 = 1 in 1 bit; distance 300
// has code 16 and extra value 300 - 257 = 43 in 7 bits.
template <typename CODE>
void CompTree::compressBlock(DeflateBitWriter& out, const CODE* ltree, const CODE* dtree)
{
    for (uint32_t i = 0; i < symCount; i++) {
        uint32_t distance = symDist[i];
        uint32_t lc = symLc[i];
        if (distance == 0) {
            out.putBits(ltree[lc].code, ltree[lc].len);
            continue;
        }
        uint32_t code = c_length_code[lc];
        // Code and extra bits go out in one putBits call, the extra value placed above the code's
        // bits.
        uint32_t bits = ltree[code + LITERALS + 1].code;
        uint32_t count = ltree[code + LITERALS + 1].len;
        uint32_t extra = c_lbits[code];
        if (extra != 0) {
            bits |= (lc + MIN_MATCH - c_base_length[code]) << count;
            count += extra;
        }
        out.putBits(bits, count);

        code = distanceCode(distance);
        bits = dtree[code].code;
        count = dtree[code].len;
        extra = c_dbits[code];
        if (extra != 0) {
            bits |= (distance - c_base_dist[code]) << count;
            count += extra;
        }
        out.putBits(bits, count);
    }
    out.putBits(ltree[END_BLOCK].code, ltree[END_BLOCK].len);
}

// Header 000 or 001 marks a stored block; after alignment come LEN and its complement NLEN, low
// byte first, so length 5 gives bytes 05 00 FA FF.
void CompTree::sendStoredBlock(DeflateBitWriter& out, const uint8_t* data, uint32_t length, bool last)
{
    out.putBits(last ? 1 : 0, 3);
    out.alignToByte();
    const uint8_t header[4] = {uint8_t(length), uint8_t(length >> 8), uint8_t(~length), uint8_t(~length >> 8)};
    out.putBytes(header, 4);
    out.putBytes(data, length);
}

// Sizes are whole bytes including the 3 header bits. Level 0 sets both estimates to storedLength +
// 5, so a stored block (storedLength + 4) wins whenever the raw bytes are given, and a fixed-code
// block is sent otherwise.
void CompTree::flushBlock(DeflateBitWriter& out, const uint8_t* stored, uint32_t storedLength, bool last)
{
    int64_t optBytes;
    int64_t staticBytes;
    int maxBlIndex = 0;
    if (level > 0) {
        buildTree(lDesc);
        buildTree(dDesc);
        maxBlIndex = buildCodeLengthTree();
        optBytes = (optLen + 3 + 7) >> 3;
        staticBytes = (staticLen + 3 + 7) >> 3;
        // Ties go to the fixed trees, which need no tree description.
        if (staticBytes <= optBytes) {
            optBytes = staticBytes;
        }
    } else {
        optBytes = staticBytes = int64_t(storedLength) + 5;
    }

    if (int64_t(storedLength) + 4 <= optBytes && stored != nullptr) {
        sendStoredBlock(out, stored, storedLength, last);
    } else if (staticBytes == optBytes) {
        // Block type 1 (fixed) or 2 (dynamic) sits above the final-block bit.
        out.putBits((1u << 1) + (last ? 1 : 0), 3);
        compressBlock(out, c_ltree.data(), c_dtree.data());
    } else {
        out.putBits((2u << 1) + (last ? 1 : 0), 3);
        sendAllTrees(out, lDesc.maxCode + 1, dDesc.maxCode + 1, maxBlIndex + 1);
        compressBlock(out, dynLtree, dynDtree);
    }
    initBlock();
    if (last) {
        out.alignToByte();
    }
}

} // namespace orrin
