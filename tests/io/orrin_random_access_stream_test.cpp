/*
 * Tests the helper seeks of RandomAccessStream, which turn unsigned positions and distances into
 * calls of the signed seek(offset, whence). RecordingStream logs each call and keeps a position,
 * where whence 2 means 1000 plus offset. The tests can then check how steps larger than INT64_MAX
 * are split and which call each fixed helper makes.
 */
#include "orrin_random_access_stream.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Records every seek and answers a position that follows the calls.
class RecordingStream : public orrin::RandomAccessStream {
public:
    uint64_t seek(int64_t offset, int whence) override
    {
        calls.emplace_back(offset, whence);
        if (whence == 0)
            position = static_cast<uint64_t>(offset);
        else if (whence == 1)
            position += static_cast<uint64_t>(offset);
        else
            position = 1000 + static_cast<uint64_t>(offset);
        return position;
    }
    std::vector<std::pair<int64_t, int>> calls;
    uint64_t position = 0;
};

using Calls = std::vector<std::pair<int64_t, int>>;

TEST(RandomAccessStream, UnsignedPositionsMoveInSignedSteps)
{
    RecordingStream s;
    EXPECT_EQ(s.seekTo(UINT64_MAX), UINT64_MAX);
    // UINT64_MAX = INT64_MAX + INT64_MAX + 1: one absolute step, then two relative ones.
    EXPECT_EQ(s.calls, (Calls{{INT64_MAX, 0}, {INT64_MAX, 1}, {1, 1}}));

    RecordingStream t;
    t.seekTo(static_cast<uint64_t>(INT64_MAX) + 5);
    // INT64_MAX + 5 gives one absolute INT64_MAX and then a relative 5.
    EXPECT_EQ(t.calls, (Calls{{INT64_MAX, 0}, {5, 1}}));

    RecordingStream f;
    // 2 * INT64_MAX + 1 forward takes three relative steps.
    f.seekForward(static_cast<uint64_t>(INT64_MAX) * 2 + 1);
    EXPECT_EQ(f.calls, (Calls{{INT64_MAX, 1}, {INT64_MAX, 1}, {1, 1}}));

    RecordingStream b;
    b.position = UINT64_MAX;
    EXPECT_EQ(b.seekBackward(UINT64_MAX), 0u);
    // Backward steps use -INT64_MAX, never INT64_MIN, ending at 0.
    EXPECT_EQ(b.calls, (Calls{{-INT64_MAX, 1}, {-INT64_MAX, 1}, {-1, 1}}));
}

TEST(RandomAccessStream, FixedCalls)
{
    RecordingStream s;
    s.seekTo(7);
    EXPECT_EQ(s.tell(), 7u);
    EXPECT_EQ(s.seekForward(0), 7u);
    EXPECT_EQ(s.seekBackward(0), 7u);
    EXPECT_EQ(s.seekToEnd(), 1000u);
    EXPECT_EQ(s.rewind(), 0u);
    // Even zero moves and tell call seek(0, 1); seekToEnd is seek(0, 2) and rewind is seek(0, 0).
    EXPECT_EQ(s.calls, (Calls{{7, 0}, {0, 1}, {0, 1}, {0, 1}, {0, 2}, {0, 0}}));
}

} // namespace
