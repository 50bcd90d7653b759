#include "orrin_pkcs1_util.h"

#include "orrin_const_time_util.h"
#include "orrin_sha1_hasher.h"
#include "orrin_system.h"

#include <cstring>

namespace orrin {

namespace {

constexpr uint32_t HASH_LENGTH = Sha1Hasher::DIGEST_SIZE;
// 00, the seed, the label hash and the 01 before the data.
constexpr uint32_t OAEP_OVERHEAD = 2 * HASH_LENGTH + 2;
// The shortest run of either v1.5 block that the standard allows.
constexpr uint32_t V15_MIN_PADDING = 8;
// 00 02, the run and the 00 before the data.
constexpr uint32_t V15_MIN_LENGTH = V15_MIN_PADDING + 3;
// What a too long input of each block type is: the DigestInfo (or digest)
// of a signature, the message of an encryption.
const char* const TYPE1_TOO_LONG = "No enough buffer.";
const char* const TYPE2_TOO_LONG = "Message too long.";

Randomizer& secureSource(smart_ptr<Randomizer>& holder)
{
    holder = System::getSecureRandomizer();
    if (!holder) {
        ORRIN_RAISE(ErrorCode::ILLEGAL_STATE, "Null pointer exception.");
    }
    return *holder;
}

// Data that leave a shorter run are refused: a short random run makes a
// short message guessable (with none, two encryptions of one message are
// equal), and decryptors that keep to the standard, ours included, refuse
// such a block, as verifiers refuse a signature whose FF run is that short.
void requireRoom(uint32_t k, const cbytes& data, const char* tooLong)
{
    if (uint64_t(data.length) + V15_MIN_LENGTH > uint64_t(k)) {
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, tooLong);
    }
}

// The fixed part of both v1.5 blocks: 00, the type, the run already
// written by the caller, 00 and the data.
void frameV15(bytes& out, uint8_t type, const cbytes& data)
{
    out.data[0] = 0x00;
    out.data[1] = type;
    out.data[out.length - data.length - 1] = 0x00;
    if (data.length != 0) {
        std::memcpy(out.data + out.length - data.length, data.data, data.length);
    }
}

void sha1(const cbytes& data, uint8_t* digest)
{
    Sha1Hasher hasher;
    hasher.update(data.data, data.length);
    hasher.finish(digest, HASH_LENGTH);
}

void xorInto(uint8_t* target, const uint8_t* mask, uint32_t length)
{
    for (uint32_t i = 0; i < length; ++i) {
        target[i] ^= mask[i];
    }
}

// target ^= MGF1(seed) over length bytes, through a wiped scratch mask.
void applyMask(uint8_t* target, uint32_t length, const cbytes& seed)
{
    Bytes mask;
    mask.setSecure(true);
    bytes span = mask.getWritable(length);
    Pkcs1Util::createMgf1Mask(span, seed);
    xorInto(target, span.data, length);
}

} // namespace

void Pkcs1Util::createPaddingType1(bytes& out, const cbytes& data)
{
    requireRoom(out.length, data, TYPE1_TOO_LONG);
    std::memset(out.data + 2, 0xFF, out.length - data.length - 3);
    frameV15(out, 0x01, data);
}

Bytes Pkcs1Util::createPaddingType1(uint32_t k, const cbytes& data)
{
    requireRoom(k, data, TYPE1_TOO_LONG);
    Bytes block;
    bytes span = block.getWritable(k);
    block.fix(k);
    createPaddingType1(span, data);
    return block;
}

void Pkcs1Util::createPaddingType2(bytes& out, const cbytes& data)
{
    smart_ptr<Randomizer> holder;
    createPaddingType2(out, data, secureSource(holder));
}

void Pkcs1Util::createPaddingType2(bytes& out, const cbytes& data, Randomizer& random)
{
    requireRoom(out.length, data, TYPE2_TOO_LONG);
    const uint32_t run = out.length - data.length - 3;
    uint8_t* padding = out.data + 2;
    random.generate(padding, run);
    for (uint32_t i = 0; i < run; ++i) {
        while (padding[i] == 0) {
            random.generate(padding + i, 1);
        }
    }
    frameV15(out, 0x02, data);
}

Bytes Pkcs1Util::createPaddingType2(uint32_t k, const cbytes& data)
{
    requireRoom(k, data, TYPE2_TOO_LONG);
    // The block carries the caller's plaintext.
    Bytes block;
    block.setSecure(true);
    bytes span = block.getWritable(k);
    block.fix(k);
    createPaddingType2(span, data);
    return block;
}

bool Pkcs1Util::checkPaddingType2(cbytes* out, const cbytes& block)
{
    if (out == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    // The length is the modulus length, known to anyone.
    if (block.length < V15_MIN_LENGTH) {
        return false;
    }
    const uint8_t* b = block.data;
    uint32_t good = ConstTimeUtil::maskIfZero(b[0]) & ConstTimeUtil::maskIfEqual(b[1], 0x02);
    uint32_t searching = ~uint32_t(0);
    uint32_t separator = 0;
    for (uint32_t i = 2; i < block.length; ++i) {
        const uint32_t hit = searching & ConstTimeUtil::maskIfZero(b[i]);
        separator = ConstTimeUtil::select(hit, i, separator);
        searching &= ~hit;
    }
    good &= ~searching;
    good &= ~ConstTimeUtil::maskIfLess(separator, 2 + V15_MIN_PADDING);
    if (good == 0) {
        return false;
    }
    *out = cbytes(b + separator + 1, block.length - separator - 1);
    return true;
}

void Pkcs1Util::createPaddingTypeOaep(bytes& out, const cbytes& data, const cbytes& label)
{
    smart_ptr<Randomizer> holder;
    createPaddingTypeOaep(out, data, label, secureSource(holder));
}

void Pkcs1Util::createPaddingTypeOaep(bytes& out, const cbytes& data, const cbytes& label, Randomizer& random)
{
    const uint32_t k = out.length;
    if (k < OAEP_OVERHEAD) {
        ORRIN_RAISE(ErrorCode::ABOVE_LIMIT, "No enough buffer.");
    }
    if (data.length > k - OAEP_OVERHEAD) {
        ORRIN_RAISE(ErrorCode::INVALID_ARGUMENT, "Input data too long.");
    }
    uint8_t* seed = out.data + 1;
    uint8_t* db = seed + HASH_LENGTH;
    const uint32_t dbLength = k - HASH_LENGTH - 1;
    out.data[0] = 0x00;
    sha1(label, db);
    std::memset(db + HASH_LENGTH, 0, dbLength - HASH_LENGTH - data.length - 1);
    db[dbLength - data.length - 1] = 0x01;
    if (data.length != 0) {
        std::memcpy(db + dbLength - data.length, data.data, data.length);
    }
    random.generate(seed, HASH_LENGTH);
    applyMask(db, dbLength, cbytes(seed, HASH_LENGTH));
    applyMask(seed, HASH_LENGTH, cbytes(db, dbLength));
}

Bytes Pkcs1Util::createPaddingTypeOaep(uint32_t k, const cbytes& data, const cbytes& label)
{
    Bytes block;
    block.setSecure(true);
    bytes span = block.getWritable(k);
    block.fix(k);
    createPaddingTypeOaep(span, data, label);
    return block;
}

Bytes Pkcs1Util::checkPaddingTypeOaep(bool* ok, const cbytes& block, const cbytes& label)
{
    if (ok == nullptr) {
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    }
    *ok = false;
    Bytes result;
    result.setSecure(true);
    // The length is the modulus length, known to anyone.
    const uint32_t k = block.length;
    if (k < OAEP_OVERHEAD) {
        return result;
    }
    // Y, masked seed and masked DB, unmasked in a wiped copy.
    Bytes work;
    work.setSecure(true);
    uint8_t* em = work.getWritable(k).data;
    std::memcpy(em, block.data, k);
    uint8_t* seed = em + 1;
    uint8_t* db = seed + HASH_LENGTH;
    const uint32_t dbLength = k - 1 - HASH_LENGTH;
    applyMask(seed, HASH_LENGTH, cbytes(db, dbLength));
    applyMask(db, dbLength, cbytes(seed, HASH_LENGTH));

    // Every condition is folded into one mask, each byte read whatever the
    // earlier ones held, so that the time taken tells nothing of which
    // condition failed.
    uint8_t labelHash[HASH_LENGTH];
    sha1(label, labelHash);
    uint32_t good = ConstTimeUtil::maskIfZero(em[0]);
    for (uint32_t i = 0; i < HASH_LENGTH; ++i) {
        good &= ConstTimeUtil::maskIfEqual(db[i], labelHash[i]);
    }
    uint32_t searching = ~uint32_t(0);
    uint32_t marker = 0;
    for (uint32_t i = HASH_LENGTH; i < dbLength; ++i) {
        const uint32_t hit = searching & ~ConstTimeUtil::maskIfZero(db[i]);
        good &= ~hit | ConstTimeUtil::maskIfEqual(db[i], 0x01);
        marker = ConstTimeUtil::select(hit, i, marker);
        searching &= ~hit;
    }
    good &= ~searching;
    if (good != 0) {
        result.assign(db + marker + 1, dbLength - marker - 1);
        *ok = true;
    }
    return result;
}

void Pkcs1Util::createMgf1Mask(bytes& mask, const cbytes& seed)
{
    uint8_t digest[HASH_LENGTH];
    Sha1Hasher hasher;
    uint32_t counter = 0;
    for (uint32_t done = 0; done < mask.length; done += HASH_LENGTH, ++counter) {
        const uint8_t c[4] = {uint8_t(counter >> 24), uint8_t(counter >> 16), uint8_t(counter >> 8), uint8_t(counter)};
        hasher.init();
        hasher.update(seed.data, seed.length);
        hasher.update(c, sizeof c);
        hasher.finish(digest, HASH_LENGTH);
        const uint32_t n = mask.length - done < HASH_LENGTH ? mask.length - done : HASH_LENGTH;
        std::memcpy(mask.data + done, digest, n);
    }
    explicit_bzero(digest, sizeof digest);
}

} // namespace orrin
