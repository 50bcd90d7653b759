/*
 * Compares NetAdapter::getAdapters with the kernel's interface table, as printed by ip through a
 * python3 script, and checks loopback details and copy behavior. Both sides are reduced to the
 * same lines: "if NAME" for each interface and "addr NAME ADDRESS PREFIX" for each IPv4 or IPv6
 * address. The two lists are then compared after sorting.
 */
#include "orrin_net_adapter.h"

#include "orrin_inet_address.h"
#include "orrin_outside_tool.h"
#include "prerequisite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using orrin::NetAdapter;

int prefixOf(const orrin::Bytes& mask)
{
    int bits = 0;
    for (uint32_t i = 0; i < mask.length(); ++i)
        bits += __builtin_popcount(mask.data()[i]);
    return bits;
}

// iproute2's "ip -j addr" lists the same interfaces and addresses from the
// kernel's netlink tables, read by another program.
TEST(NetAdapterTest, AdaptersMatchTheInterfaceTableOfIp)
{
    if (!orrin_test::haveProgram("/usr/bin/python3"))
        MISSING_PREREQUISITE() << "/usr/bin/python3 is not installed";
    // The script prints SKIP when ip cannot be run or its JSON cannot be parsed, so a missing tool
    // is not reported as a mismatch.
    std::vector<std::string> oracle = orrin_test::runPython(
        "import json, shutil, subprocess\n"
        "ip = shutil.which('ip') or '/usr/sbin/ip'\n"
        "try:\n"
        "    links = json.loads(subprocess.run([ip, '-j', 'addr'], capture_output=True, check=True).stdout)\n"
        "except Exception:\n"
        "    print('SKIP')\n"
        "    raise SystemExit\n"
        "for link in links:\n"
        "    print('if', link['ifname'])\n"
        "    for a in link.get('addr_info', []):\n"
        "        if a.get('family') in ('inet', 'inet6'):\n"
        "            print('addr', link['ifname'], a['local'], a['prefixlen'])\n",
        {});
    if (!oracle.empty() && oracle[0] == "SKIP")
        MISSING_PREREQUISITE() << "ip (iproute2) is not installed";
    ASSERT_FALSE(oracle.empty());

    orrin::Vector<NetAdapter> adapters = NetAdapter::getAdapters();
    std::vector<std::string> ours;
    std::set<std::string> names;
    for (const NetAdapter& adapter : adapters) {
        const std::string name = adapter.getName().c_str();
        // Each adapter name must be unique, and the second and third names must equal the first.
        EXPECT_TRUE(names.insert(name).second) << "adapter listed twice: " << name;
        EXPECT_STREQ(adapter.getSecondName().c_str(), name.c_str());
        EXPECT_STREQ(adapter.getThirdName().c_str(), name.c_str());
        ours.push_back("if " + name);
        for (const orrin::InetIfAddr& ifAddr : adapter.getIfAddrs()) {
            // Every address carries a mask of the same length, a non-empty broadcast address and
            // port -1.
            EXPECT_EQ(ifAddr.getAddr().length(), ifAddr.getMask().length());
            EXPECT_FALSE(ifAddr.getBroadcastAddr().isEmpty());
            EXPECT_EQ(ifAddr.getPort(), -1);
            // The prefix is rebuilt from the mask with prefixOf so it lines up with ip's
            // prefixlen.
            ours.push_back("addr " + name + " " + orrin::InetAddress::makeNumericName(ifAddr.getAddr()).c_str() + " " +
                           std::to_string(prefixOf(ifAddr.getMask())));
        }
    }
    // The kernel's orders of the two tables may differ; compare as sets.
    std::sort(ours.begin(), ours.end());
    std::sort(oracle.begin(), oracle.end());
    EXPECT_EQ(ours, oracle);
}

TEST(NetAdapterTest, LoopbackCarriesItsAddress)
{
    orrin::Vector<NetAdapter> adapters = NetAdapter::getAdapters();
    bool found = false;
    for (const NetAdapter& adapter : adapters) {
        for (const orrin::InetIfAddr& ifAddr : adapter.getIfAddrs()) {
            if (orrin::InetAddress::makeNumericName(ifAddr.getAddr()) == "127.0.0.1") {
                found = true;
                EXPECT_STREQ(orrin::InetAddress::makeNumericName(ifAddr.getBroadcastAddr()).c_str(),
                             "127.255.255.255");
            }
        }
    }
    EXPECT_TRUE(found);
    // Copies share the address vector until one side writes.
    ASSERT_FALSE(adapters.empty());
    NetAdapter copy = adapters[0];
    // Adding to the copy's address list leaves the original's list one entry shorter.
    copy.getIfAddrs().push_back(orrin::InetIfAddr());
    EXPECT_EQ(copy.getIfAddrs().size(), adapters[0].getIfAddrs().size() + 1);
}

} // namespace
