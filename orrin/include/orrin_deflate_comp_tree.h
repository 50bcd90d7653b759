#ifndef ORRIN_DEFLATE_COMP_TREE_H
#define ORRIN_DEFLATE_COMP_TREE_H

#include "orrin_deflate_bit_writer.h"
#include "orrin_deflate_encode_engine.h"

#include <array>
#include <cstdint>
#include <memory>

namespace orrin {

// The symbol side of the compressor: gathers the literals and length/distance
// pairs of the current block with their frequencies, and when the block ends
// chooses the cheapest of a stored, a fixed-code and a dynamic-code block and
// writes it.
class DeflateEncodeEngine::CompTree {
public:
    // A Huffman code as it goes on the wire: bit-reversed code and its length.
    struct Code {
        uint16_t code;
        uint16_t len;
    };

    static constexpr uint32_t LITERALS = 256;
    static constexpr uint32_t END_BLOCK = 256;
    static constexpr uint32_t LENGTH_CODES = 29;
    static constexpr uint32_t L_CODES = LITERALS + 1 + LENGTH_CODES;
    static constexpr uint32_t D_CODES = 30;
    static constexpr uint32_t BL_CODES = 19;
    static constexpr uint32_t HEAP_SIZE = 2 * L_CODES + 1;
    static constexpr uint32_t MAX_BITS = 15;
    static constexpr uint32_t MAX_BL_BITS = 7;
    static constexpr uint32_t MIN_MATCH = 3;
    static constexpr uint32_t SYM_BUFFER_SIZE = 16384;
    // A block ends when this many symbols are buffered.
    static constexpr uint32_t SYM_LIMIT = SYM_BUFFER_SIZE - 1;

    // Fixed literal/length and distance codes.
    static const std::array<Code, 288> c_ltree;
    static const std::array<Code, 30> c_dtree;
    // Match length - 3 to length code (0 to 28).
    static const std::array<uint8_t, 256> c_length_code;
    // Distance - 1 to distance code: below 256 directly, else at 256 + ((distance - 1) >> 7).
    static const std::array<uint8_t, 512> c_dist_code;
    // First match length and extra bits of each length code.
    static const std::array<uint16_t, 29> c_base_length;
    static const std::array<uint8_t, 29> c_lbits;
    // First distance and extra bits of each distance code.
    static const std::array<uint16_t, 30> c_base_dist;
    static const std::array<uint8_t, 30> c_dbits;
    // Transmission order of the code-length code lengths.
    static const std::array<uint8_t, 19> c_bl_order;

    CompTree();
    ~CompTree();
    CompTree(const CompTree&) = delete;
    CompTree& operator=(const CompTree&) = delete;

    // Starts the first block of a run at the given level.
    void reset(uint32_t level);

    // Records a literal; true when the block is full and must be flushed.
    bool tallyLiteral(uint8_t literal)
    {
        symDist[symCount] = 0;
        symLc[symCount] = literal;
        symCount++;
        dynLtree[literal].freq++;
        return symCount == SYM_LIMIT;
    }

    // Records a match (distance 1 to 32768, length 3 to 258); true when the
    // block is full and must be flushed.
    bool tallyMatch(uint32_t distance, uint32_t length)
    {
        symDist[symCount] = uint16_t(distance);
        symLc[symCount] = uint8_t(length - MIN_MATCH);
        symCount++;
        dynLtree[c_length_code[length - MIN_MATCH] + LITERALS + 1].freq++;
        dynDtree[distanceCode(distance)].freq++;
        return symCount == SYM_LIMIT;
    }

    // Writes the buffered symbols as one block and starts the next. stored
    // points at the block's `storedLength` input bytes while they are still
    // in the window, else null (a stored block is then impossible). The last
    // block carries the final bit and is padded to a byte.
    void flushBlock(DeflateBitWriter& out, const uint8_t* stored, uint32_t storedLength, bool last);

    static uint32_t distanceCode(uint32_t distance)
    {
        uint32_t d = distance - 1;
        return d < 256 ? c_dist_code[d] : c_dist_code[256 + (d >> 7)];
    }

private:
    struct Node {
        uint16_t freq;
        uint16_t parent;
        uint16_t code;
        uint16_t len;
    };

    struct TreeDesc {
        Node* tree;
        const Code* staticTree;
        const uint8_t* extraBits;
        uint32_t extraBase;
        uint32_t elems;
        uint32_t maxLength;
        int maxCode;
    };

    struct Storage;

    void initBlock();
    void buildTree(TreeDesc& desc);
    void siftDown(const Node* tree, int k);
    void computeBitLengths(TreeDesc& desc);
    void assignCodes(Node* tree, int maxCode);
    void scanTree(Node* tree, int maxCode);
    void sendTree(DeflateBitWriter& out, const Node* tree, int maxCode);
    int buildCodeLengthTree();
    void sendAllTrees(DeflateBitWriter& out, int lcodes, int dcodes, int blcodes);
    template <typename CODE>
    void compressBlock(DeflateBitWriter& out, const CODE* ltree, const CODE* dtree);
    void sendStoredBlock(DeflateBitWriter& out, const uint8_t* data, uint32_t length, bool last);

    std::unique_ptr<Storage> storage;
    Node* dynLtree;
    Node* dynDtree;
    Node* blTree;
    uint16_t* symDist;
    uint8_t* symLc;
    uint32_t symCount = 0;
    // Bits of the block with the trees built, and with the fixed codes.
    int64_t optLen = 0;
    int64_t staticLen = 0;
    int heapLen = 0;
    int heapMax = 0;
    uint32_t level = 0;
    TreeDesc lDesc;
    TreeDesc dDesc;
    TreeDesc blDesc;
};

} // namespace orrin

#endif
