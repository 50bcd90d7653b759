#include "orrin_bytes_ostream.h"
#include "orrin_filter_impl_helper.h"

#include "codec_test_support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec_test::expectRaise;

// A block transformation in the shape of a block cipher: 4-byte blocks,
// each written reversed; a partial block waits inside; finish pads the last
// block with the count of padding bytes (1 to 4, as PKCS#7 does).
class BlockReverser : public orrin::FilterImplHelper {
public:
    void init() override
    {
        partLength = 0;
        tail.clear();
        tailPos = 0;
        FilterImplHelper::init();
    }
    // What a subclass calls from its own init instead of the base's init.
    void restart()
    {
        partLength = 0;
        tail.clear();
        tailPos = 0;
        reset();
    }

protected:
    void innerUpdate(uint8_t* out, uint32_t outLen, uint32_t* outUsed, const uint8_t* in, uint32_t inLen,
                     uint32_t* inUsed) override
    {
        uint32_t produced = 0, used = 0;
        while (used < inLen) {
            if (partLength == 3 && outLen - produced < 4) {
                break;
            }
            part[partLength++] = in[used++];
            if (partLength == 4) {
                for (int i = 0; i < 4; i++) {
                    out[produced++] = part[3 - i];
                }
                partLength = 0;
            }
        }
        *outUsed = produced;
        *inUsed = used;
    }

    bool innerFinish(uint8_t* out, uint32_t outLen, uint32_t* outUsed) override
    {
        *outUsed = 0;
        if ((state & STATE_FINISHED) != 0) {
            return true;
        }
        if ((state & STATE_FINISHING) == 0) {
            state |= STATE_FINISHING;
            uint8_t pad = uint8_t(4 - partLength);
            while (partLength < 4) {
                part[partLength++] = pad;
            }
            tail.assign(std::string{char(part[3]), char(part[2]), char(part[1]), char(part[0])});
        }
        while (tailPos < tail.size() && *outUsed < outLen) {
            out[(*outUsed)++] = uint8_t(tail[tailPos++]);
        }
        if (tailPos < tail.size()) {
            return false;
        }
        state |= STATE_FINISHED;
        return true;
    }

private:
    uint8_t part[4];
    uint32_t partLength = 0;
    std::string tail;
    size_t tailPos = 0;
};

std::string reference(std::string data)
{
    size_t pad = 4 - data.size() % 4;
    data.append(pad, char(pad));
    for (size_t i = 0; i < data.size(); i += 4) {
        std::swap(data[i], data[i + 3]);
        std::swap(data[i + 1], data[i + 2]);
    }
    return data;
}

TEST(FilterImplHelper, EveryFormGivesTheSameBytes)
{
    for (size_t size : {0u, 3u, 4u, 4095u, 4097u, 20000u}) {
        std::string data = codec_test::randomBytes(size, size + 1);
        std::string expected = reference(data);
        BlockReverser filter;
        EXPECT_TRUE(expected == codec_test::toString(filter.computeToBytes(
                                    reinterpret_cast<const uint8_t*>(data.data()), uint32_t(size))));
        // A block filter needs room for a whole block to move.
        for (uint32_t area : {4u, 5u, 4096u}) {
            EXPECT_TRUE(expected == codec_test::runBuffers(filter, data, area, area)) << size << "/" << area;
        }
        for (uint32_t step : {1u, 4096u}) {
            for (uint32_t area : {4u, 7u, 4096u}) {
                EXPECT_TRUE(expected == codec_test::runFromStream(filter, data, step, area)) << size << "/" << area;
            }
        }
    }
}

TEST(FilterImplHelper, LifeCycleStates)
{
    BlockReverser filter;
    filter.init();
    const uint8_t in[5] = {1, 2, 3, 4, 5};
    uint8_t out[16];
    uint32_t produced = 9, consumed = 9;
    filter.update(out, 0, &produced, in, 5, &consumed);
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(0u, consumed);
    filter.update(out, sizeof out, &produced, in, 5, &consumed);
    EXPECT_EQ(4u, produced);
    EXPECT_EQ(5u, consumed);

    // A finish that ran out of room: updates are refused until it completes.
    EXPECT_FALSE(filter.finish(out, 2, &produced));
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This filter has already been updated.",
                [&] { filter.update(out, sizeof out, &produced, in, 5, &consumed); });
    EXPECT_TRUE(filter.finish(out, sizeof out, &produced));
    EXPECT_EQ(2u, produced);

    // Finished: the buffer update reports nothing either way, finish gives
    // nothing, and the stream update refuses input instead of letting a
    // writer's loop spin on a filter that will never consume it.
    filter.update(out, sizeof out, &produced, in, 5, &consumed);
    EXPECT_EQ(0u, produced);
    EXPECT_EQ(0u, consumed);
    EXPECT_TRUE(filter.finish(out, sizeof out, &produced));
    EXPECT_EQ(0u, produced);
    orrin::BytesOstream sink;
    expectRaise(orrin::ErrorCode::ILLEGAL_STATE, "Filter has already been finished.", [&] { filter.update(sink, in, 5, &consumed); });

    filter.init();
    filter.update(out, sizeof out, &produced, in, 4, &consumed);
    EXPECT_EQ(4u, produced);
    EXPECT_EQ(4, out[0]);
}

TEST(FilterImplHelper, ResetReturnsAFinishedFilterToReady)
{
    BlockReverser filter;
    filter.init();
    const uint8_t in[4] = {1, 2, 3, 4};
    uint8_t out[16];
    uint32_t produced = 0, consumed = 0;
    EXPECT_FALSE(filter.finish(out, 2, &produced));
    expectRaise(orrin::ErrorCode::NOT_FOUND, "This filter has already been updated.",
                [&] { filter.update(out, sizeof out, &produced, in, 4, &consumed); });
    filter.restart();
    filter.update(out, sizeof out, &produced, in, 4, &consumed);
    EXPECT_EQ(4u, produced);
    EXPECT_EQ(4, out[0]);
}

} // namespace
