#include "orrin_deflate_comp_tree.h"

#include "deflate_test_support.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Tree = orrin::DeflateEncodeEngine::CompTree;
using deflate_test::ByteVector;

struct Symbol {
    uint32_t distance;  // 0 for a literal
    uint32_t value;     // the literal or the match length
};

std::vector<uint32_t> fibonacciCounts(size_t n)
{
    std::vector<uint32_t> counts;
    uint32_t a = 1, b = 1;
    for (size_t i = 0; i < n; i++) {
        counts.push_back(a);
        uint32_t next = a + b;
        a = b;
        b = next;
    }
    return counts;
}

template <typename T>
void shuffle(std::vector<T>& items, uint64_t seed)
{
    for (size_t i = items.size() - 1; i > 0; i--) {
        std::swap(items[i], items[deflate_test::nextRandom(seed) % (i + 1)]);
    }
}

// Tallies each block's symbols and writes it, the last one final; returns
// the deflate data and, through `plain`, what a decoder must produce.
ByteVector writeBlocks(const std::vector<std::vector<Symbol>>& blocks, ByteVector& plain)
{
    Tree tree;
    tree.reset(6);
    ByteVector out;
    std::vector<uint8_t> pending(1 << 17);
    orrin::DeflateBitWriter bits(pending.data());
    for (size_t b = 0; b < blocks.size(); b++) {
        for (const Symbol& s : blocks[b]) {
            if (s.distance == 0) {
                EXPECT_FALSE(tree.tallyLiteral(uint8_t(s.value)));
                plain.push_back(uint8_t(s.value));
            } else {
                EXPECT_FALSE(tree.tallyMatch(s.distance, s.value));
                for (uint32_t i = 0; i < s.value; i++) {
                    plain.push_back(plain[plain.size() - s.distance]);
                }
            }
        }
        tree.flushBlock(bits, nullptr, 0, b + 1 == blocks.size());
        out.insert(out.end(), bits.data(), bits.data() + bits.size());
        bits.drop();
    }
    return out;
}

// Symbol frequencies that grow like the Fibonacci numbers give Huffman trees
// deeper than 15 bits for both alphabets; the codes must be cut back to
// lengths a decoder accepts, and the blocks must decode to the symbols.
TEST(DeflateCompTree, DeepTreesAreLimitedToValidCodeLengths)
{
    REQUIRE_PYTHON();
    // The end-of-block symbol is the first 1 of the literal/length chain.
    const std::vector<uint32_t> counts = fibonacciCounts(19);
    const std::vector<uint32_t> chained(counts.begin() + 1, counts.end());

    std::vector<Symbol> literals;
    for (uint32_t symbol = 0; symbol < chained.size(); symbol++) {
        literals.insert(literals.end(), chained[symbol], Symbol{0, symbol * 13 + 7});
    }
    shuffle(literals, 5);

    // Lengths of 18 length codes and distances of 19 distance codes with
    // Fibonacci counts, reaching back into the literals above.
    std::vector<uint32_t> distances, lengths;
    for (uint32_t code = 0; code < counts.size(); code++) {
        distances.insert(distances.end(), counts[code], Tree::c_base_dist[code] + (code % 2));
    }
    for (uint32_t code = 0; code < chained.size(); code++) {
        lengths.insert(lengths.end(), chained[code], Tree::c_base_length[code + 9]);
    }
    lengths.push_back(lengths.back());
    shuffle(distances, 6);
    shuffle(lengths, 7);
    std::vector<Symbol> matches;
    for (size_t i = 0; i < distances.size(); i++) {
        matches.push_back(Symbol{distances[i], lengths[i]});
    }

    ByteVector plain;
    deflate_test::OracleCase c;
    c.name = "deep";
    c.wbits = -15;
    c.output = writeBlocks({literals, matches, {}}, plain);
    c.input = plain;
    deflate_test::ScratchDir dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ("OK", deflate_test::judgeWithPython(dir, {c})["deep"].status);
    // Dynamic codes: the literal block is far smaller than at 8 or 9 bits a byte.
    EXPECT_LT(c.output.size(), literals.size() / 2 + matches.size() * 3);
}

TEST(DeflateCompTree, TallyReportsAFullBlockAtTheLimit)
{
    Tree tree;
    tree.reset(1);
    for (uint32_t i = 1; i < Tree::SYM_LIMIT; i++) {
        ASSERT_FALSE(i % 2 ? tree.tallyLiteral(uint8_t(i)) : tree.tallyMatch(1 + i % 32768, 3 + i % 256));
    }
    EXPECT_TRUE(tree.tallyLiteral(0));
}

} // namespace
