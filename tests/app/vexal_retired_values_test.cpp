// Values handed to pool units stay with the reading thread until no unit
// holds them, and are freed there as soon as none does.
#include "vexal_retired_values.h"

#include "orrin_json_value.h"
#include "orrin_string_istream.h"
#include "orrin_transcode_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

orrin::JsonValue parse(const std::string& text)
{
    orrin::IstreamPtr stream = orrin::smart_ptr<orrin::StringIstream>::create(orrin::String(text.c_str()));
    orrin::JsonValue value;
    value.parse(*orrin::TranscodeUtil::createReader(stream, orrin::CharCoding::CES::UTF_8));
    return value;
}

// Values as units read them: each held by the reader (the list) and by the
// unit still running it.
std::vector<orrin::JsonValue> unitsOf(int count)
{
    std::vector<orrin::JsonValue> held;
    for (int i = 0; i < count; ++i)
        held.push_back(parse(i % 2 == 0 ? R"({"sequence": [["udp.send", "x"]]})" : R"([{"sequence": []}])"));
    return held;
}

TEST(RetiredValues, ValuesGoOnceNoUnitHoldsThem)
{
    vexal::RetiredValues retired;
    std::vector<orrin::JsonValue> running = unitsOf(3);
    for (const orrin::JsonValue& value : running)
        retired.hold(value);
    EXPECT_EQ(3u, retired.size());
    EXPECT_EQ(2, vexal::RetiredValues::holders(running[0]));
    // The first two units end; the next value read frees them, and stops
    // at the third, still running.
    running[0] = orrin::JsonValue();
    running[1] = orrin::JsonValue();
    orrin::JsonValue next = parse(R"({"sequence": []})");
    retired.hold(next);
    EXPECT_EQ(2u, retired.size());
    // Scalars share nothing and are not kept.
    retired.hold(parse("\"text\""));
    EXPECT_EQ(2u, retired.size());
    // Once the third unit ends and the reader has read on, nothing is kept
    // but the value just handed.
    running[2] = orrin::JsonValue();
    next = orrin::JsonValue();
    retired.hold(parse("{}"));
    EXPECT_EQ(1u, retired.size());
}

TEST(RetiredValues, AUnitHeldAtTheHeadHoldsBackOnlyUntilTheListDoubles)
{
    vexal::RetiredValues retired;
    orrin::JsonValue longUnit = parse(R"({"sequence": [["sys.time.sleep", 500]]})");
    retired.hold(longUnit);
    // Units that ended at once pile up behind the long one, until a full
    // pass frees every one of them.
    size_t most = 0;
    for (int i = 0; i < 1000; ++i) {
        retired.hold(parse(R"({"sequence": []})"));
        most = std::max(most, retired.size());
    }
    EXPECT_LE(most, 64u);
    EXPECT_GE(retired.size(), 1u);
    longUnit = orrin::JsonValue();
    retired.hold(parse("{}"));
    EXPECT_EQ(1u, retired.size()) << "only the value just handed";
}

} // namespace
