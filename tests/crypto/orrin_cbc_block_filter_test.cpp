// The CBC encryptor and decryptor as stream filters: pieces of any size and
// output room of any size give the same bytes, the padding rules, and one
// error for every kind of bad last block.

#include "orrin_block_cipher_aes.h"
#include "orrin_block_cipher_des.h"
#include "orrin_error_codes.h"
#include "orrin_pointer_istream.h"

#include "cbc_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// Each call makes a new AES object, so no two operations in a test share cipher state.
orrin::BlockCipherPtr aes()
{
    return orrin::smart_ptr<orrin::BlockCipherAes>::create();
}

// Drives a filter through the buffer forms by hand: the input in pieces of
// `piece` bytes, the output into an area of `room` bytes.
Data drive(orrin::Filter& filter, const Data& input, size_t piece, uint32_t room)
{
    // init comes first, so a filter reused across shapes starts a new chain each time.
    filter.init();
    Data out;
    // The output area holds only room bytes; with room 1 the filter must hand out its blocks one
    // byte per call.
    std::vector<uint8_t> area(room);
    for (size_t pos = 0; pos < input.size();) {
        const uint32_t n = uint32_t(std::min(piece, input.size() - pos));
        // update may take only part of the piece when the area fills up, so the rest of the piece
        // is offered again until it is all consumed.
        for (uint32_t offset = 0; offset < n;) {
            uint32_t written = 0;
            uint32_t consumed = 0;
            filter.update(area.data(), room, &written, input.data() + pos + offset, n - offset, &consumed);
            // A call that neither writes nor consumes would loop forever, so the drive stops and
            // the test fails.
            if (written == 0 && consumed == 0) {
                ADD_FAILURE() << "update made no progress";
                return out;
            }
            out.insert(out.end(), area.begin(), area.begin() + written);
            offset += consumed;
        }
        pos += n;
    }
    // finish returns true only once all pending output has been written. With a small area it
    // takes several calls: one final 16-byte block in a 7-byte area needs three.
    for (;;) {
        uint32_t written = 0;
        const bool done = filter.finish(area.data(), room, &written);
        out.insert(out.end(), area.begin(), area.begin() + written);
        if (done)
            return out;
        // A call that writes nothing but is not done would never finish.
        if (written == 0) {
            ADD_FAILURE() << "finish made no progress";
            return out;
        }
    }
}

// A random 16-byte AES key and IV for each test. trace() prints them, because failures depend on
// these values.
struct Keyed {
    Data key = randomData(16);
    Data iv = randomData(16);
    std::string trace() const { return "key " + hex(key) + " iv " + hex(iv); }
};

} // namespace

TEST(CbcBlockFilter, EmptyMessage)
{
    const Keyed k;
    // An empty message still gets one whole block of padding by default.
    const Data padded = cbcEncrypt(aes(), k.key, k.iv, Data());
    ASSERT_EQ(padded.size(), 16u);
    // Decrypting with ZERO_PADDING returns the last block without stripping it, showing the
    // default pad: sixteen 10 bytes.
    EXPECT_EQ(hex(cbcDecrypt(aes(), k.key, k.iv, padded, orrin::CbcBlockFilter::ZERO_PADDING)),
              hex(Data(16, 0x10)));
    // With ZERO_PADDING an empty message adds no block at all, and empty ciphertext decrypts to
    // nothing.
    EXPECT_TRUE(cbcEncrypt(aes(), k.key, k.iv, Data(), orrin::CbcBlockFilter::ZERO_PADDING).empty());
    EXPECT_TRUE(cbcDecrypt(aes(), k.key, k.iv, Data(), orrin::CbcBlockFilter::ZERO_PADDING).empty());
}

TEST(CbcBlockFilter, ZeroPaddingFillsTheLastBlock)
{
    const Keyed k;
    const Data plain = randomData(13);
    // 13 bytes are filled out to one 16-byte block with zeros.
    const Data cipher = cbcEncrypt(aes(), k.key, k.iv, plain, orrin::CbcBlockFilter::ZERO_PADDING);
    ASSERT_EQ(cipher.size(), 16u);
    Data expected = plain;
    expected.resize(16, 0);
    // Decryption with the same flag keeps the 3 zero bytes.
    EXPECT_EQ(hex(cbcDecrypt(aes(), k.key, k.iv, cipher, orrin::CbcBlockFilter::ZERO_PADDING)), hex(expected));
}

// However the data are cut and however little output room there is, the
// ciphertext is the same, and decryption under the same conditions returns
// the data.
TEST(CbcBlockFilter, PiecesAndRoomDoNotMatter)
{
    const Keyed k;
    SCOPED_TRACE(k.trace());
    // The lengths include 0, an exact boundary, one either side of a boundary, and one random
    // length from 1 to 600.
    for (uint32_t length : {32u, 0u, 15u, 16u, 17u, 100u, 1 + randomBelow(600)}) {
        const Data plain = randomData(length);
        SCOPED_TRACE("data " + hex(plain));
        const Data whole = cbcEncrypt(aes(), k.key, k.iv, plain);
        // Default padding always adds at least one byte, so the output is length / 16 + 1 blocks:
        // 15 gives 16 bytes, 16 gives 32, 17 gives 32.
        ASSERT_EQ(whole.size(), (length / 16 + 1) * 16);
        const struct {
            size_t piece;
            uint32_t room;
        } shapes[] = {{1, 1}, {20, 7}, {12, 16}, {33, 33}, {1000, 1}, {7, 1000}, {1 + randomBelow(70), 1 + randomBelow(70)}};
        for (const auto& shape : shapes) {
            SCOPED_TRACE("piece " + std::to_string(shape.piece) + " room " + std::to_string(shape.room));
            // New filters are made for each shape, each with its own operation and cipher.
            orrin::CbcBlockEncryptor encryptor(makeOperation(aes(), k.key, k.iv));
            EXPECT_EQ(hex(drive(encryptor, plain, shape.piece, shape.room)), hex(whole));
            orrin::CbcBlockDecryptor decryptor(makeOperation(aes(), k.key, k.iv));
            EXPECT_EQ(hex(drive(decryptor, whole, shape.piece, shape.room)), hex(plain));
        }
    }
    // The last block of a message ending on a boundary is all padding.
    const Data cipher = cbcEncrypt(aes(), k.key, k.iv, randomData(32));
    // ZERO_PADDING on decryption keeps the padding, so all 48 bytes come back.
    const Data raw = cbcDecrypt(aes(), k.key, k.iv, cipher, orrin::CbcBlockFilter::ZERO_PADDING);
    EXPECT_EQ(hex(Data(raw.begin() + 32, raw.end())), hex(Data(16, 0x10)));
}

// Input read from a stream passes through the same staging.
TEST(CbcBlockFilter, UpdateFromStream)
{
    const Keyed k;
    const Data plain = randomData(1 + randomBelow(5000));
    orrin::CbcBlockEncryptor encryptor(makeOperation(aes(), k.key, k.iv));
    encryptor.init();
    // The stream reads straight from the plaintext buffer.
    orrin::PointerIstream in(orrin::cbytes(plain.data(), uint32_t(plain.size())));
    Data out;
    uint8_t area[37];
    // written starts at 1 only to enter the loop. Reading stops once update writes nothing,
    // meaning the stream is used up and only finish's output remains.
    for (uint32_t written = 1; written != 0;) {
        // A 37-byte area is not a multiple of the block size, so blocks are split across calls.
        encryptor.update(area, sizeof area, &written, in);
        out.insert(out.end(), area, area + written);
    }
    for (bool done = false; !done;) {
        uint32_t written = 0;
        done = encryptor.finish(area, sizeof area, &written);
        out.insert(out.end(), area, area + written);
    }
    EXPECT_EQ(hex(out), hex(cbcEncrypt(aes(), k.key, k.iv, plain))) << k.trace();
}

// A message whose last block is incomplete or missing and every kind of bad
// pad give the same code and text, so a caller that sees the errors learns nothing about
// the plaintext; the filter works again after init.
TEST(CbcBlockFilter, EveryBadLastBlockGivesOneError)
{
    const Keyed k;
    SCOPED_TRACE(k.trace());
    // ZERO_PADDING adds nothing to 32 aligned bytes, so the chosen last byte becomes the apparent
    // pad once decrypted.
    Data zeroEnd = randomData(32);
    zeroEnd.back() = 0x00;
    Data tooLong = randomData(32);
    // 11 hex is 17, one more than the block size.
    tooLong.back() = 0x11;
    Data mismatched = randomData(32);
    // The last byte claims three pad bytes, but the byte before it is 02, not 03.
    mismatched[29] = 0x03;
    mismatched[30] = 0x02;
    mismatched[31] = 0x03;
    // 40 bytes of data encrypt to 48 bytes of ciphertext.
    const Data valid = cbcEncrypt(aes(), k.key, k.iv, randomData(40));
    const struct {
        const char* name;
        Data cipher;
    } cases[] = {
        {"empty: no padded block", Data()},
        {"20 bytes", Data(valid.begin(), valid.begin() + 20)},
        {"one byte short", Data(valid.begin(), valid.end() - 1)},
        {"pad byte 0", cbcEncrypt(aes(), k.key, k.iv, zeroEnd, orrin::CbcBlockFilter::ZERO_PADDING)},
        {"pad byte above block", cbcEncrypt(aes(), k.key, k.iv, tooLong, orrin::CbcBlockFilter::ZERO_PADDING)},
        {"pad bytes differ", cbcEncrypt(aes(), k.key, k.iv, mismatched, orrin::CbcBlockFilter::ZERO_PADDING)},
    };
    // One decryptor is reused across all cases, so the valid message at the end shows that errors
    // leave it usable after a new init.
    orrin::CbcBlockDecryptor decryptor(makeOperation(aes(), k.key, k.iv));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectRaise([&] { filterAll(decryptor, c.cipher); }, ErrorCode::MALFORMED_DATA, "Invalid block padding.");
    }
    EXPECT_EQ(filterAll(decryptor, valid).size(), 40u);
}

TEST(CbcBlockFilter, FinishAfterFinishGivesNothing)
{
    const Keyed k;
    orrin::CbcBlockEncryptor encryptor(makeOperation(aes(), k.key, k.iv));
    encryptor.init();
    uint8_t area[64];
    uint32_t written = 0;
    // Finishing an empty message writes the 16-byte padding block and reports done.
    EXPECT_TRUE(encryptor.finish(area, sizeof area, &written));
    EXPECT_EQ(written, 16u);
    // A second finish is still done and writes nothing, because the pad is not repeated.
    EXPECT_TRUE(encryptor.finish(area, sizeof area, &written));
    EXPECT_EQ(written, 0u);
    // init restarts the chain from the IV: the same message again.
    const Data plain = randomData(50);
    // Both runs start from the IV again, so they give identical ciphertext.
    EXPECT_EQ(hex(filterAll(encryptor, plain)), hex(filterAll(encryptor, plain)));
}

TEST(CbcBlockOperation, IvAndCipherChecks)
{
    orrin::CbcBlockOperation operation;
    // Without a cipher, init, getAlgorithm and a null setAlgorithm each fail with their own code
    // and text.
    expectRaise([&] { operation.init(); }, ErrorCode::NOT_FOUND, "Encryption algorithm is required.");
    expectRaise([&] { operation.getAlgorithm(); }, ErrorCode::NOT_FOUND, "Encryption algorithm is not found.");
    expectRaise([&] { operation.setAlgorithm(orrin::BlockCipherPtr()); }, ErrorCode::ARGUMENT_REQUIRED,
                "Encryption algorithm is required.");
    uint8_t area[16] = {};
    // encrypt with no cipher is an ILLEGAL_STATE, not a missing argument.
    expectRaise([&] { operation.encrypt(area, area, 16); }, ErrorCode::ILLEGAL_STATE, "Null pointer exception.");

    orrin::BlockCipherPtr cipher = aes();
    const Data key = randomData(16);
    cipher->setKey(key.data(), 16);
    operation.setAlgorithm(cipher);
    // Before any setIv the IV length reads 64, which differs from the AES block size of 16, so
    // init refuses.
    EXPECT_EQ(operation.getIv().length, 64u);
    expectRaise([&] { operation.init(); }, ErrorCode::INVALID_ARGUMENT,
                "Iv and block size are contradictory. iv = 64, block size = 16.");
    const Data iv = randomData(65);
    operation.setIv(iv.data(), 8);
    expectRaise([&] { operation.init(); }, ErrorCode::INVALID_ARGUMENT,
                "Iv and block size are contradictory. iv = 8, block size = 16.");
    // With an 8-byte IV against 16-byte blocks, encrypt is also refused.
    expectRaise([&] { operation.encrypt(area, area, 16); }, ErrorCode::INVALID_ARGUMENT, "Invalid block size.");
    // 64 bytes is the longest IV accepted; 65 is UNSUPPORTED.
    expectRaise([&] { operation.setIv(iv.data(), 65); }, ErrorCode::UNSUPPORTED, "Initial vector size too large.");
    operation.setIv(iv.data(), 64);
    expectRaise([&] { operation.setIv(nullptr, 1); }, ErrorCode::ARGUMENT_REQUIRED, "");
    // A null pointer is allowed only with length 0, and it empties the IV.
    operation.setIv(nullptr, 0);
    EXPECT_EQ(operation.getIv().length, 0u);

    // The IV length now matches the block size, so init succeeds.
    operation.setIv(iv.data(), 16);
    operation.init();
    // Whole blocks only; a trailing partial block is left alone.
    uint8_t out[40];
    // The 65-byte IV buffer also serves as input. 40 bytes give two whole blocks, so 32 bytes are
    // processed and the last 8 are left out.
    EXPECT_EQ(operation.encrypt(out, iv.data(), 40), 32u);
    expectRaise([&] { operation.decrypt(nullptr, iv.data(), 16); }, ErrorCode::ARGUMENT_REQUIRED, "");
}

TEST(CbcBlockFilter, OperationChecks)
{
    // The double parentheses make this a constructor call rather than a function declaration. A
    // null operation is rejected at construction.
    expectRaise([] { orrin::CbcBlockEncryptor e((orrin::CbcBlockOperationPtr())); }, ErrorCode::ARGUMENT_REQUIRED, "");
    expectRaise([] { orrin::CbcBlockDecryptor d((orrin::CbcBlockOperationPtr())); }, ErrorCode::ARGUMENT_REQUIRED, "");
    // An unkeyed cipher fails at init, through the operation.
    orrin::CbcBlockOperationPtr operation = orrin::CbcBlockOperationPtr::create();
    operation->setAlgorithm(orrin::smart_ptr<orrin::BlockCipherDes>::create());
    // The 8-byte IV matches the DES block, so the only remaining fault is the missing key.
    operation->setIv(randomData(8).data(), 8);
    orrin::CbcBlockEncryptor encryptor(operation);
    // The cipher's own missing-key error comes out of the encryptor's init unchanged.
    expectRaise([&] { encryptor.init(); }, ErrorCode::NOT_FOUND, "Symmetric key is required.");
    // The padding flags start at 0 and read back whatever is set.
    EXPECT_EQ(encryptor.getPaddingFlags(), 0u);
    encryptor.setPaddingFlags(orrin::CbcBlockFilter::ZERO_PADDING);
    EXPECT_EQ(encryptor.getPaddingFlags(), orrin::CbcBlockFilter::ZERO_PADDING);
}
