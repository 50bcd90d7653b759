/*
 * Tests vexal::Utils helpers: parsing MAC text into six bytes, merging JSON string and
 * string-array members into a StringParams map with variable expansion, reading an "environment"
 * member, reading "net.gateways" into address and mask pairs, and merging one map into another.
 * Two local helpers turn results into comparable strings: hexOf for byte buffers and value for map
 * lookups. Each test builds its inputs with json and params from the support header. It then
 * checks the resulting content, or the exception code and message thrown for bad input.
 */
#include "payloads_test_support.h"
#include "vexal_utils.h"

#include <gtest/gtest.h>

using namespace payloadstest;

namespace {

// Renders each byte as two lowercase hex digits, high nibble first, so byte 0x1a gives "1a" and an
// empty buffer gives "".
std::string hexOf(const orrin::Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < bytes.length(); ++i) {
        out += digits[bytes.data()[i] >> 4];
        out += digits[bytes.data()[i] & 15];
    }
    return out;
}

// Returns "<absent>" for a missing key, so a missing entry and an empty value stay
// distinguishable; the "E" check in the merge test relies on that.
std::string value(const orrin::StringParams& map, const char* name)
{
    const orrin::String* found = map.get(name);
    return found == nullptr ? "<absent>" : std_string(*found);
}

TEST(Utils, ParseMacAcceptsSixHexGroups)
{
    struct Case {
        const char* text;
        const char* bytes;
    };
    // A group may have one or two hex digits in either case, and a single digit is zero-padded, so
    // "a" becomes byte 0a.
    const Case good[] = {
        {"00:1a:2B:3c:4D:5e", "001a2b3c4d5e"},
        {"0:1:2:3:4:5", "000102030405"},
        {"ff:FF:fF:Ff:00:a", "ffffffff000a"},
    };
    for (const Case& c : good)
        EXPECT_EQ(c.bytes, hexOf(vexal::Utils::parseMac(c.text))) << c.text;

    // Wrong group counts, a space at either end, three-digit, signed, non-hex or empty groups, a
    // different separator and the empty string must all be refused.
    const char* bad[] = {
        "00:1a:2b:3c:4d:5e:6f", "00:1a:2b:3c:4d:5e ", "00:1a:2b:3c:4d", " 00:1a:2b:3c:4d:5e", "",
        "000:1a:2b:3c:4d:5e",   "-1:1a:2b:3c:4d:5e",  "+1:1a:2b:3c:4d:5e", "0g:1a:2b:3c:4d:5e", "00-1a-2b-3c-4d-5e",
        "00::2b:3c:4d:5e",
    };
    for (const char* text : bad) {
        try {
            vexal::Utils::parseMac(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const orrin::exception& e) {
            // Every refusal uses MALFORMED_DATA and quotes the input verbatim, followed by a
            // period.
            EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, e.getCode()) << text;
            EXPECT_EQ("Invalid MAC address: " + std::string(text) + ".", e.what());
        }
    }
    EXPECT_THROW(vexal::Utils::parseMac(nullptr), orrin::exception);
}

TEST(Utils, MergeKvmapFromJobjExpandsStringsAndJoinsArrays)
{
    // The object mixes a string with a variable reference, a string array, an array whose element
    // looks like a variable, and an empty string.
    orrin::JsonValue object = json(R"({"B": "$A/b", "LIST": ["a", "b"], "RAW": ["$A"], "E": ""})");
    orrin::StringParams variables = params({{"A", "x"}});
    orrin::StringParams target = params({{"B", "old"}, {"KEEP", "k"}});

    // With replace false, existing keys keep their values: B stays "old" and KEEP is untouched,
    // while missing keys are added.
    vexal::Utils::mergeKvmapFromJobj(target, object.refObject(), variables, false);
    EXPECT_EQ("old", value(target, "B"));
    // Arrays are joined with each element followed by CRLF, so ["a", "b"] gives "a\r\nb\r\n", and
    // the element "$A" comes through literally.
    EXPECT_EQ("a\r\nb\r\n", value(target, "LIST"));
    EXPECT_EQ("$A\r\n", value(target, "RAW"));
    EXPECT_EQ("", value(target, "E"));
    EXPECT_EQ("k", value(target, "KEEP"));

    // With replace true, B is overwritten, and "$A/b" expands with A=x to "x/b".
    vexal::Utils::mergeKvmapFromJobj(target, object.refObject(), variables, true);
    EXPECT_EQ("x/b", value(target, "B"));

    orrin::StringParams made = vexal::Utils::makeKvmapFromJobj(object.refObject(), variables);
    EXPECT_EQ(4u, made.size());
    EXPECT_EQ("x/b", value(made, "B"));
}

// With one map as target and variables, members are taken in name order and
// each sees the ones before it.
TEST(Utils, MergeIntoTheVariableMapItselfFollowsNameOrder)
{
    // In name order, A becomes 1, then B expands $A and the still-old $C to "1c0", and then C
    // expands $B+ to "1c0+".
    orrin::JsonValue object = json(R"({"C": "$B+", "A": "1", "B": "$A$C"})");
    orrin::StringParams map = params({{"C", "c0"}});
    vexal::Utils::mergeKvmapFromJobj(map, object.refObject(), map, true);
    EXPECT_EQ("1", value(map, "A"));
    EXPECT_EQ("1c0", value(map, "B"));
    EXPECT_EQ("1c0+", value(map, "C"));
}

TEST(Utils, MergeRejectsOtherValueTypes)
{
    // Numbers, booleans, null and objects must each throw MALFORMED_DATA with the same fixed
    // message.
    const char* bad[] = {R"({"N": 1})", R"({"N": true})", R"({"N": null})", R"({"N": {}})"};
    for (const char* text : bad) {
        orrin::StringParams target;
        try {
            vexal::Utils::mergeKvmapFromJobj(target, json(text).refObject(), target, true);
            ADD_FAILURE() << text;
        } catch (const orrin::exception& e) {
            EXPECT_EQ(orrin::ErrorCode::MALFORMED_DATA, e.getCode());
            EXPECT_STREQ("String or String Array is required for value.", e.what());
        }
    }
    // An array holding a non-string element must throw as well.
    orrin::StringParams target;
    EXPECT_THROW(vexal::Utils::mergeKvmapFromJobj(target, json(R"({"N": ["a", 1]})").refObject(), target, true),
                 orrin::exception);
}

TEST(Utils, MergeEnvironmentFindsTheMember)
{
    orrin::StringParams target;
    orrin::StringParams variables = params({{"H", "h"}});
    // Without an "environment" member the call returns false and leaves the target empty. With
    // one, it returns true and merges, expanding "${H}x" with H=h to "hx".
    EXPECT_FALSE(vexal::Utils::mergeEnvironment(target, json(R"({"other": {}})").refObject(), variables, true));
    EXPECT_TRUE(target.empty());
    EXPECT_TRUE(
        vexal::Utils::mergeEnvironment(target, json(R"({"environment": {"X": "${H}x"}})").refObject(), variables, true));
    EXPECT_EQ("hx", value(target, "X"));
    // An "environment" member that is not an object must throw.
    EXPECT_THROW(vexal::Utils::mergeEnvironment(target, json(R"({"environment": []})").refObject(), variables, true),
                 orrin::exception);
}

TEST(Utils, ReadGatewaysAppendsParsedNetworks)
{
    orrin::List<orrin::InetIfAddr> gateways;
    // A null object, or one without "net.gateways", gives false; an empty array gives true but
    // appends nothing.
    EXPECT_FALSE(vexal::Utils::readGateways(gateways, nullptr));
    orrin::JsonValue without = json(R"({"x": 1})");
    EXPECT_FALSE(vexal::Utils::readGateways(gateways, &without.refObject()));
    orrin::JsonValue empty = json(R"({"net.gateways": []})");
    EXPECT_TRUE(vexal::Utils::readGateways(gateways, &empty.refObject()));
    EXPECT_EQ(0u, gateways.size());

    orrin::JsonValue two = json(R"({"net.gateways": ["10.0.0.254/24", "2001:db8::1/64"]})");
    EXPECT_TRUE(vexal::Utils::readGateways(gateways, &two.refObject()));
    // Reading the same list twice appends it twice, so four entries result, in list order.
    EXPECT_TRUE(vexal::Utils::readGateways(gateways, &two.refObject()));
    ASSERT_EQ(4u, gateways.size());
    EXPECT_EQ("0a0000fe", hexOf(gateways.front().getAddr()));
    EXPECT_EQ("ffffff00", hexOf(gateways.front().getMask()));
    EXPECT_EQ("20010db8000000000000000000000001", hexOf(gateways.at(1).getAddr()));
    EXPECT_EQ("ffffffffffffffff0000000000000000", hexOf(gateways.at(1).getMask()));

    // A bad entry fails the whole list: nothing of it is appended.
    const char* bad[] = {R"({"net.gateways": ["10.0.0.1/24", "10.0.0.2"]})",
                         R"({"net.gateways": ["10.0.0.1/24", "nonsense/8"]})",
                         R"({"net.gateways": ["10.0.0.1/24", 7]})"};
    // The bad lists differ only in their second entry: one has no prefix length, one has a
    // non-address, one has a non-string.
    for (const char* text : bad) {
        orrin::JsonValue object = json(text);
        EXPECT_THROW(vexal::Utils::readGateways(gateways, &object.refObject()), orrin::exception) << text;
        EXPECT_EQ(4u, gateways.size()) << text;
    }
    orrin::JsonValue notArray = json(R"({"net.gateways": "10.0.0.1/24"})");
    // A string in place of an array must throw.
    EXPECT_THROW(vexal::Utils::readGateways(gateways, &notArray.refObject()), orrin::exception);
}

TEST(Utils, MergeKvmapKeepsOrReplaces)
{
    orrin::StringParams target = params({{"A", "1"}, {"B", "2"}});
    orrin::StringParams source = params({{"B", "20"}, {"C", "30"}});
    // With replace false, only C is added and B keeps 2.
    vexal::Utils::mergeKvmap(target, source, false);
    EXPECT_EQ("1", value(target, "A"));
    EXPECT_EQ("2", value(target, "B"));
    EXPECT_EQ("30", value(target, "C"));
    vexal::Utils::mergeKvmap(target, source, true);
    EXPECT_EQ("20", value(target, "B"));
    // Merging a map into itself with replace leaves its size and values as they were. Source stays
    // unchanged through every merge.
    vexal::Utils::mergeKvmap(target, target, true);
    EXPECT_EQ(3u, target.size());
    EXPECT_EQ(2u, source.size());
    EXPECT_EQ("20", value(source, "B"));
}

} // namespace
