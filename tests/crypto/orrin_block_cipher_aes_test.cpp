/*
 * Checks the AES block cipher three ways: the FIPS-197 known answers, spot values of the tables
 * the class exports, and a byte-wise Rijndael written here for every pairing of 16-, 24- and
 * 32-byte keys and blocks. Every encryption test goes through onBothPaths, which runs the same
 * body once with the AES instructions switched on and once with the tables. The remaining tests
 * pin down the error codes and texts of bad settings. They also show that a cipher must be
 * initialised again after its key or block size changes.
 */
#include "orrin_aes_instructions.h"
#include "orrin_block_cipher_aes.h"
#include "orrin_error_codes.h"

#include "crypto_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace crypto_test;
using orrin::BlockCipherAes;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// A textbook byte-oriented Rijndael (state as rows and columns, field
// products by repeated doubling) that shares nothing with the table-driven
// cipher but the S-box, which the FIPS-197 vectors pin down.
class ReferenceRijndael {
public:
    // nb counts the 4-byte columns of a block, nk the 4-byte words of the key, and nr = max(nb,
    // nk) + 6 the rounds. For a 16-byte key and a 32-byte block that is nb = 8, nk = 4, nr = 14. w
    // holds nr + 1 round keys of 4 * nb bytes each, so 176 bytes when nb = 4 and nr = 10.
    ReferenceRijndael(const Data& key, uint32_t blockLength)
        : nb(blockLength / 4), nk(uint32_t(key.size()) / 4), nr(std::max(nb, nk) + 6), w(4 * nb * (nr + 1))
    {
        // The first nk words of the schedule are the key bytes unchanged.
        memcpy(w.data(), key.data(), key.size());
        uint8_t rcon = 1;
        // Each later word is the word before it, possibly transformed, XORed with the word nk
        // places back.
        for (uint32_t i = nk; i < nb * (nr + 1); ++i) {
            uint8_t t[4];
            memcpy(t, &w[4 * (i - 1)], 4);
            // At the start of each key-length stride the word is rotated left by one byte and
            // passed through the S-box. The round constant goes into the new first byte, which is
            // why t[1] feeds t[0] and the saved first byte goes to t[3].
            if (i % nk == 0) {
                const uint8_t first = t[0];
                t[0] = uint8_t(BlockCipherAes::SBOX_REG[t[1]] ^ rcon);
                t[1] = BlockCipherAes::SBOX_REG[t[2]];
                t[2] = BlockCipherAes::SBOX_REG[t[3]];
                t[3] = BlockCipherAes::SBOX_REG[first];
                // The constant doubles in the field each stride: 01, 02, 04 … 80, and then 1B,
                // because times(0x80, 2) overflows and is reduced.
                rcon = times(rcon, 2);
            } else if (nk == 8 && i % nk == 4) {
                for (uint8_t& b : t)
                    b = BlockCipherAes::SBOX_REG[b];
            }
            // This always applies, whichever branch ran above, and sets w[i] = w[i - nk] XOR t.
            for (uint32_t k = 0; k < 4; ++k)
                w[4 * i + k] = uint8_t(w[4 * (i - nk) + k] ^ t[k]);
        }
    }

    // The input must be exactly 4 * nb bytes. Round key 0 is added before the first round, and the
    // last round skips MixColumns.
    Data encrypt(const Data& in) const
    {
        Data s = in;
        addRoundKey(s, 0);
        for (uint32_t round = 1; round <= nr; ++round) {
            for (uint8_t& b : s)
                b = BlockCipherAes::SBOX_REG[b];
            shiftRows(s);
            if (round != nr)
                mixColumns(s);
            addRoundKey(s, round);
        }
        return s;
    }

private:
    // Multiplies in GF(2^8) by shift and add. For each set bit of factor the current a is XORed
    // in, and then a is doubled. A carry out of the top bit is reduced with 1B. For example
    // times(0x80, 2) gives (0x100 & 0xFF) ^ 0x1B = 0x1B.
    static uint8_t times(uint8_t a, uint8_t factor)
    {
        uint8_t product = 0;
        for (; factor != 0; factor >>= 1) {
            if (factor & 1)
                product ^= a;
            a = uint8_t((a << 1) ^ ((a & 0x80) ? 0x1B : 0));
        }
        return product;
    }

    // Round r uses bytes 4*nb*r up to 4*nb*(r+1) of the schedule.
    void addRoundKey(Data& s, uint32_t round) const
    {
        for (uint32_t i = 0; i < 4 * nb; ++i)
            s[i] ^= w[4 * nb * round + i];
    }

    // The state is stored column by column, so byte (row, column) sits at index 4*column + row.
    // Rows move left by 0, 1, 2, 3 for 16- and 24-byte blocks and by 0, 1, 3, 4 for 32-byte
    // blocks. The copy in old keeps every read from seeing a byte that this pass has already
    // moved.
    void shiftRows(Data& s) const
    {
        const uint32_t shifts[4] = {0, 1, nb == 8 ? 3u : 2u, nb == 8 ? 4u : 3u};
        const Data old = s;
        for (uint32_t row = 1; row < 4; ++row)
            for (uint32_t column = 0; column < nb; ++column)
                s[4 * column + row] = old[4 * ((column + shifts[row]) % nb) + row];
    }

    // Each column is multiplied by the fixed matrix whose rows are 2 3 1 1 rotated right one place
    // per row. All four results are built in b before anything is written, because a points into
    // the same column.
    void mixColumns(Data& s) const
    {
        for (uint32_t c = 0; c < nb; ++c) {
            const uint8_t* a = &s[4 * c];
            const uint8_t b[4] = {
                uint8_t(times(a[0], 2) ^ times(a[1], 3) ^ a[2] ^ a[3]),
                uint8_t(a[0] ^ times(a[1], 2) ^ times(a[2], 3) ^ a[3]),
                uint8_t(a[0] ^ a[1] ^ times(a[2], 2) ^ times(a[3], 3)),
                uint8_t(times(a[0], 3) ^ a[1] ^ a[2] ^ times(a[3], 2)),
            };
            memcpy(&s[4 * c], b, 4);
        }
    }

    // nb columns per block, nk key words, nr rounds; all three are fixed by the constructor.
    uint32_t nb, nk, nr;
    // The expanded key schedule, (nr + 1) round keys of 4 * nb bytes each.
    Data w;
};

// The output is sized like the input, and the check confirms that encrypt reports exactly one
// block of bytes processed.
Data encryptBlock(BlockCipherAes& aes, const Data& in)
{
    Data out(in.size());
    EXPECT_EQ(aes.encrypt(out.data(), in.data()), in.size());
    return out;
}

// This is the mirror of encryptBlock, with the same check on the returned byte count.
Data decryptBlock(BlockCipherAes& aes, const Data& in)
{
    Data out(in.size());
    EXPECT_EQ(aes.decrypt(out.data(), in.data()), in.size());
    return out;
}

// Runs the body once on the processor's AES instructions (where present)
// and once on the portable tables.
void onBothPaths(const std::function<void()>& body)
{
    // The setting is read and set through static calls, so it is saved here and put back after
    // both runs. Later tests then start with the setting they had before.
    const bool was = orrin::AesInstructions::enabled();
    // The instructions run first and the tables second. SCOPED_TRACE names the path in any
    // failure.
    for (bool instructions : {true, false}) {
        SCOPED_TRACE(instructions ? "AES instructions" : "tables");
        orrin::AesInstructions::setEnabled(instructions);
        body();
    }
    orrin::AesInstructions::setEnabled(was);
}

} // namespace

// These are the three single-block known answers, one for each key length, all with the same
// plaintext.
TEST(BlockCipherAes, Fips197Vectors)
{
    const struct {
        const char* key;
        const char* cipher;
    } vectors[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
    };
    const Data plain = unhex("00112233445566778899aabbccddeeff");
    onBothPaths([&] {
        for (const auto& v : vectors) {
            // A fresh cipher is used per vector, so no schedule carries over from the previous key
            // length.
            BlockCipherAes aes;
            const Data key = unhex(v.key);
            // This is the pointer-and-length form of setKey; init must follow before encrypt or
            // decrypt.
            aes.setKey(key.data(), uint32_t(key.size()));
            aes.init();
            EXPECT_EQ(hex(encryptBlock(aes, plain)), v.cipher);
            // Decrypting the expected ciphertext must return the shared plaintext.
            EXPECT_EQ(hex(decryptBlock(aes, unhex(v.cipher))), hex(plain));
            // In place, as the interface allows.
            Data block = plain;
            // The same buffer is passed as output and input.
            aes.encrypt(block.data(), block.data());
            EXPECT_EQ(hex(block), v.cipher);
        }
    });
}

// Spot checks of the public tables against fixed values. TR1[0] is TR0[0] rotated left by 8 bits:
// A56363C6 becomes 6363C6A5. Both log entries for 0 and 1 are 0.
TEST(BlockCipherAes, ExportedTables)
{
    EXPECT_EQ(BlockCipherAes::SBOX_REG[0x00], 0x63);
    EXPECT_EQ(BlockCipherAes::SBOX_REG[0x53], 0xED);
    EXPECT_EQ(BlockCipherAes::SBOX_INV[0x63], 0x00);
    EXPECT_EQ(BlockCipherAes::F28_LOG[0], 0);
    EXPECT_EQ(BlockCipherAes::F28_LOG[1], 0);
    EXPECT_EQ(BlockCipherAes::F28_EXP[1], 0x03);
    EXPECT_EQ(BlockCipherAes::F28_EXP[255], 1);
    // These are the first ten round constants: each is the one before doubled, and 80 doubles to
    // 1B as in times.
    EXPECT_EQ(hex(BlockCipherAes::RC.data(), 10), "0102040810204080" "1b36");
    EXPECT_EQ(BlockCipherAes::TR0[0], 0xA56363C6u);
    EXPECT_EQ(BlockCipherAes::TR1[0], 0x6363C6A5u);
    EXPECT_EQ(BlockCipherAes::TI0[0], 0x50A7F451u);
}

// Every pair of key and block length, the 24- and 32-byte blocks included,
// equals the reference on random data, and decryption undoes encryption.
TEST(BlockCipherAes, EveryKeyAndBlockLengthMatchesReference)
{
    onBothPaths([] {
        for (uint32_t keyLength : {16u, 24u, 32u}) {
            for (uint32_t blockLength : {16u, 24u, 32u}) {
                SCOPED_TRACE(std::to_string(keyLength) + "-byte key, " + std::to_string(blockLength) + "-byte block");
                const Data key = randomData(keyLength);
                BlockCipherAes aes;
                // This is the cbytes form of setKey; the key length here is not the default block
                // length.
                aes.setKey(orrin::cbytes(key.data(), keyLength));
                // The block size is set before init, which builds the schedule for that size.
                aes.setBlockSize(blockLength);
                aes.init();
                EXPECT_EQ(aes.getBlockSize(), blockLength);
                // The reference gets the same key and block length, so any mismatch points at the
                // cipher under test.
                const ReferenceRijndael reference(key, blockLength);
                for (int i = 0; i < 4; ++i) {
                    const Data plain = randomData(blockLength);
                    const Data cipher = encryptBlock(aes, plain);
                    // The key is printed on failure, because random data makes every run
                    // different.
                    EXPECT_EQ(hex(cipher), hex(reference.encrypt(plain))) << "key " << hex(key);
                    EXPECT_EQ(hex(decryptBlock(aes, cipher)), hex(plain));
                }
            }
        }
    });
}

TEST(BlockCipherAes, RejectedSettingsKeepThePreviousOnes)
{
    BlockCipherAes aes;
    // init with no key reports NOT_FOUND.
    expectRaise([&] { aes.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    // 33 random bytes leave room for both the too-short and too-long lengths tried below.
    const Data key = randomData(33);
    expectRaise([&] { aes.setKey(key.data(), 15); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length: specified = 15, required = 16 or 24 or 32.");
    expectRaise([&] { aes.setKey(nullptr, 16); }, ErrorCode::ARGUMENT_REQUIRED, "");
    // A null key with length 0 still gives ARGUMENT_REQUIRED and not a length error, so the null
    // check comes first.
    expectRaise([&] { aes.setKey(nullptr, 0); }, ErrorCode::ARGUMENT_REQUIRED, "");
    expectRaise([&] { aes.setBlockSize(20); }, ErrorCode::INVALID_ARGUMENT, "Invalid AES block size. specified = 20");
    // The rejected size 20 leaves the default block size of 16 in place.
    EXPECT_EQ(aes.getBlockSize(), 16u);

    aes.setKey(key.data(), 16);
    aes.init();
    const Data plain = randomData(16);
    // This ciphertext records the schedule of the accepted 16-byte key.
    const Data before = encryptBlock(aes, plain);
    expectRaise([&] { aes.setKey(key.data(), 17); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length: specified = 17, required = 16 or 24 or 32.");
    // The rejected 17-byte key left the initialised cipher as it was, so it still gives the same
    // ciphertext.
    EXPECT_EQ(hex(encryptBlock(aes, plain)), hex(before));
}

// A changed key or block size needs a new init: the old schedule is not used
// for the new settings, and init takes the new key.
TEST(BlockCipherAes, ChangedSettingsNeedInit)
{
    BlockCipherAes aes;
    // 32 bytes hold the largest block size.
    uint8_t block[32] = {};
    // encrypt before any init is an ILLEGAL_STATE.
    expectRaise([&] { aes.encrypt(block, block); }, ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    const Data first = randomData(16);
    const Data second = randomData(32);
    aes.setKey(first.data(), 16);
    aes.init();
    // A new key given to an initialised cipher drops its initialised state, so decrypt fails until
    // init runs again.
    aes.setKey(second.data(), 32);
    expectRaise([&] { aes.decrypt(block, block); }, ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
    aes.init();
    const Data plain = randomData(16);
    // After init the cipher uses the second, 32-byte key, not the first.
    EXPECT_EQ(hex(encryptBlock(aes, plain)), hex(ReferenceRijndael(second, 16).encrypt(plain)));
    // Changing the block size also requires a new init.
    aes.setBlockSize(32);
    expectRaise([&] { aes.encrypt(block, block); }, ErrorCode::ILLEGAL_STATE, "The cipher is not initialised.");
}
