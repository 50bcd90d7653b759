/*
 * Tests the ARC4 stream cipher and the stream encryptor and decryptor filters built on it. The
 * arc4 helper keys and initializes a cipher, and keystream encrypts zero bytes to expose the raw
 * keystream. That keystream is checked against published vectors, against every way of splitting
 * the input, and against openssl when it is available. The state tests fix the required call order
 * of setKey, then init, then encrypt or decrypt, and show that init restarts the keystream; the
 * filter test covers the buffer and stream forms of update and finish.
 */
#include "prerequisite.h"
#include "orrin_bytes_ostream.h"
#include "orrin_error_codes.h"
#include "orrin_stream_cipher_arc4.h"
#include "orrin_stream_decryptor.h"
#include "orrin_stream_encryptor.h"

#include "crypto_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace crypto_test;
namespace ErrorCode = orrin::ErrorCode;

namespace {

// init must follow setKey before any encrypt; the state test shows encrypt raises ILLEGAL_STATE
// otherwise.
orrin::StreamCipherPtr arc4(const Data& key)
{
    orrin::StreamCipherPtr cipher = orrin::smart_ptr<orrin::StreamCipherArc4>::create();
    cipher->setKey(key.data(), uint32_t(key.size()));
    cipher->init();
    return cipher;
}

// The keystream from its start: the encryption of zero bytes.
Data keystream(const Data& key, size_t length)
{
    // Encrypting zeros gives the keystream itself, since ARC4 XORs each keystream byte into the
    // input.
    Data out(length);
    const Data zeros(length, 0);
    arc4(key)->encrypt(out.data(), zeros.data(), uint32_t(length));
    return out;
}

} // namespace

// RFC 6229 keystream at offsets 0 and 16 for 40-, 64- and 128-bit keys, and
// the long-known short examples.
TEST(StreamCipherArc4, PublishedVectors)
{
    const struct {
        const char* key;
        const char* first32;
    } rfc6229[] = {
        {"0102030405", "b2396305f03dc027ccc3524a0a1118a86982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708", "97ab8a1bf0afb96132f2f67258da15a88263efdb45c4a18684ef87e6b19e5b09"},
        {"0102030405060708090a0b0c0d0e0f10", "9ac7cc9a609d1ef7b2932899cde41b975248c4959014126a6e8a84f11d1a9e1c"},
    };
    // The 32 bytes cover the published keystream at offsets 0 and 16 for each key length.
    for (const auto& v : rfc6229)
        EXPECT_EQ(hex(keystream(unhex(v.key), 32)), v.first32) << v.key;

    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } classic[] = {
        {"Key", "Plaintext", "bbf316e8d940af0ad3"},
        {"Wiki", "pedia", "1021bf0420"},
        {"Secret", "Attack at dawn", "4543cb48deea40ac797757fb1333"},
    };
    for (const auto& v : classic) {
        // The key is the ASCII text without its terminator, so "Key" is three bytes.
        const Data key(v.key, v.key + strlen(v.key));
        const Data plain(v.plain, v.plain + strlen(v.plain));
        Data out(plain.size());
        arc4(key)->encrypt(out.data(), plain.data(), uint32_t(plain.size()));
        EXPECT_EQ(hex(out), v.cipher);
    }
}

// The keystream continues across calls: any cutting gives the one-call result.
TEST(StreamCipherArc4, PiecesGiveTheSameKeystream)
{
    const Data key = randomData(16);
    const Data whole = keystream(key, 4096);
    // Piece sizes sit on and around 8 and 128, so pieces both end on and miss those multiples.
    for (size_t piece : {1, 7, 8, 9, 127, 128, 129}) {
        orrin::StreamCipherPtr cipher = arc4(key);
        Data out(4096);
        const Data zeros(4096, 0);
        for (size_t pos = 0; pos < out.size(); pos += piece) {
            // The last piece may be short: with piece 127, 4096 = 32 × 127 + 32, so the final call
            // encrypts 32 bytes.
            const uint32_t n = uint32_t(std::min(piece, out.size() - pos));
            EXPECT_EQ(cipher->encrypt(out.data() + pos, zeros.data() + pos, n), n);
        }
        EXPECT_EQ(hex(out), hex(whole)) << "piece " << piece << " key " << hex(key);
    }
}

TEST(StreamCipherArc4, KeysAndStates)
{
    orrin::StreamCipherArc4 cipher;
    // init before any key raises ILLEGAL_STATE.
    expectRaise([&] { cipher.init(); }, ErrorCode::ILLEGAL_STATE, "The symmetric key is not setted yet.");
    const Data key = randomData(256);
    // 256 bytes is refused while 255 and 1 are accepted below, so key lengths from 1 to 255 pass.
    expectRaise([&] { cipher.setKey(key.data(), 256); }, ErrorCode::INVALID_ARGUMENT,
                "Invalid key length : specified = 256");
    expectRaise([&] { cipher.setKey(nullptr, 0); }, ErrorCode::ARGUMENT_REQUIRED, "");
    uint8_t area[13] = {};
    // No keystream before init: no output that could pass for ciphertext.
    cipher.setKey(key.data(), 255);
    expectRaise([&] { cipher.encrypt(area, area, 13); }, ErrorCode::ILLEGAL_STATE,
                "The symmetric key is not setted yet.");
    cipher.setKey(key.data(), 1);
    cipher.init();
    // A zero-length call with null pointers returns 0 without raising, whereas a null output with
    // length 1 raises.
    EXPECT_EQ(cipher.encrypt(nullptr, nullptr, 0), 0u);
    EXPECT_EQ(cipher.encrypt(area, area, 13), 13u);
    // area starts zeroed, so in-place encryption with the one-byte key yields that key's
    // keystream.
    EXPECT_EQ(hex(area, 13), hex(keystream(Data(key.begin(), key.begin() + 1), 13)));
    expectRaise([&] { cipher.encrypt(nullptr, area, 1); }, ErrorCode::ARGUMENT_REQUIRED, "");
    // init restarts the keystream; decryption is the same transformation.
    cipher.init();
    memset(area, 0, sizeof area);
    // After init, decrypting zeros gives the same keystream, so decryption is the same
    // transformation from the keystream's start.
    cipher.decrypt(area, area, 13);
    EXPECT_EQ(hex(area, 13), hex(keystream(Data(key.begin(), key.begin() + 1), 13)));
}

TEST(StreamCipherFilter, BufferAndStreamForms)
{
    const Data key = randomData(16);
    const Data plain = randomData(10000);
    orrin::StreamEncryptor encryptor(arc4(key));
    encryptor.init();
    uint8_t out[4];
    uint32_t written = 9;
    uint32_t consumed = 9;
    // written and consumed are preset to 9 so the test sees both overwritten; with room for 4
    // output bytes, only 4 of the 10 input bytes are taken.
    encryptor.update(out, 4, &written, plain.data(), 10, &consumed);
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(consumed, 4u);
    // With no output room, nothing is consumed and nothing is written.
    encryptor.update(out, 0, &written, plain.data(), 10, &consumed);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(consumed, 0u);

    encryptor.init();
    orrin::BytesOstream stream;
    // In this call the stream form takes 4096 of the 10000 bytes and writes as many to the stream,
    // so callers must loop until the input is used up.
    encryptor.update(stream, plain.data(), uint32_t(plain.size()), &consumed);
    EXPECT_EQ(consumed, 4096u);
    EXPECT_EQ(stream.getBytes()->length(), 4096u);
    // finish writes nothing, since the stream cipher holds back no bytes.
    EXPECT_TRUE(encryptor.finish(out, sizeof out, &written));
    EXPECT_EQ(written, 0u);

    // A whole message and back through the decryptor over a twin cipher.
    const Data cipher = filterAll(encryptor, plain);
    // Equal first 32 bytes show that both runs began at the same keystream position.
    EXPECT_EQ(hex(Data(cipher.begin(), cipher.begin() + 32)), hex(Data(
        stream.getBytes()->data(), stream.getBytes()->data() + 32)));
    orrin::StreamDecryptor decryptor(arc4(key));
    // A decryptor over a second cipher with the same key must restore the plaintext.
    EXPECT_EQ(hex(filterAll(decryptor, cipher)), hex(plain));

    // The extra parentheses make this a construction rather than a function declaration; a null
    // cipher is refused there.
    expectRaise([] { orrin::StreamEncryptor e((orrin::StreamCipherPtr())); }, ErrorCode::ARGUMENT_REQUIRED, "");
    expectRaise([&] { encryptor.update(nullptr, 1, &written, plain.data(), 1, &consumed); },
                ErrorCode::ARGUMENT_REQUIRED, "");
    expectRaise([&] { encryptor.update(out, 1, nullptr, plain.data(), 1, &consumed); },
                ErrorCode::ARGUMENT_REQUIRED, "");
}

// `openssl enc -rc4` (legacy provider) on a fresh key and data.
TEST(StreamCipherArc4, OpensslOracle)
{
    if (!Openssl::available())
        MISSING_PREREQUISITE() << "no openssl command";
    Openssl openssl;
    const struct {
        const char* name;
        size_t keyLength;
    } ciphers[] = {{"rc4", 16}, {"rc4-40", 5}};
    for (const auto& c : ciphers) {
        const Data key = randomData(c.keyLength);
        // The length ranges from 1 to 3000, so the data is never empty.
        const Data plain = randomData(1 + randomBelow(3000));
        int status = -1;
        const Data expected = openssl.runOnFile(std::string("enc -e -") + c.name + " -K " + hex(key) +
                                                    " -provider legacy -provider default",
                                                plain, &status);
        // A nonzero status fails the row before any comparison is made.
        ASSERT_EQ(status, 0) << "openssl enc -" << c.name << " failed (legacy provider missing?)";
        orrin::StreamEncryptor encryptor(arc4(key));
        EXPECT_EQ(hex(filterAll(encryptor, plain)), hex(expected)) << c.name << " key " << hex(key);
    }
}
