/*
 * Tests how the nsswitch hosts line is turned into an ordered list of FILES, DNS and NBT sources.
 * orderOf writes the text to a temporary file, parses it with ResolverOrder and copies the view's
 * entries, so each case compares whole lists. getResolverOrder reads the system file once per
 * process.
 */
#include "orrin_inet_sys_resolver_order.h"

#include "resolv_isolation_support.h"
#include "resolv_temp_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orrin;
typedef InetSysResolverOrder Order;

namespace {

std::vector<int32_t> orderOf(const std::string& content)
{
    resolv_test::TempFile file(content);
    Order::ResolverOrder order(file.path.c_str());
    const Order::View view = order.getEntries();
    return std::vector<int32_t>(view.entries, view.entries + view.count);
}

} // namespace

TEST(InetSysResolverOrder, HostsLineTable)
{
    // A hosts line longer than the reader accepts, followed by a valid one, checks that the long
    // line is passed over and the next one is used.
    const std::string longLine = "hosts: " + std::string(520, 'x') + " nbt\n";
    struct Case {
        std::string content;
        std::vector<int32_t> expected;
    } cases[] = {
        {"hosts: files dns\n", {Order::FILES, Order::DNS}},
        {"hosts:\tdns files dns nbt\n", {Order::DNS, Order::FILES, Order::NBT}},
        {"hosts: mdns4_minimal [NOTFOUND=return] dns myhostname\n", {Order::DNS}},
        {"hosts:\n", {Order::FILES, Order::DNS}},
        {"hosts: mdns4 myhostname\n", {Order::FILES, Order::DNS}},
        {" hosts: nbt\n", {}},
        {"Hosts: nbt\n", {}},
        {"hosts:dns\n", {}},
        {"hosts: files # dns\n", {Order::FILES, Order::DNS}},
        {"# hosts: nbt\npasswd: files\nhosts: nbt files\nhosts: dns\n", {Order::NBT, Order::FILES}},
        {longLine + "hosts: dns\n", {Order::DNS}},
        {"passwd: files\r\nhosts: files dns\r\n", {Order::FILES, Order::DNS}},
        {"passwd: files\n", {}},
        {"", {}},
    };
    // Unknown sources are dropped and repeats are kept once. A hosts line with no known source
    // falls back to FILES then DNS. The key must start the line, in lower case, followed by
    // whitespace. The first hosts line wins, and no hosts line at all gives an empty list.
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, orderOf(c.content)) << c.content.substr(0, 60);
}

TEST(InetSysResolverOrder, MissingFileGivesEmptyOrder)
{
    Order::ResolverOrder order("/nonexistent/nsswitch.conf");
    // A file that cannot be opened gives a count of zero.
    EXPECT_EQ(0u, order.getEntries().count);
}

RESOLV_ISOLATED_TEST(InetSysResolverOrder, ProcessOrderIsReadOnceFromTheSystemFile, "127.0.0.1 localhost\n",
                     "passwd: files\nhosts: nbt dns\n", "")
{
    const Order::View first = Order::getResolverOrder();
    ASSERT_EQ(2u, first.count);
    EXPECT_EQ(Order::NBT, first.entries[0]);
    EXPECT_EQ(Order::DNS, first.entries[1]);
    // The order is fixed for the process, whatever happens to the file.
    FILE* f = std::fopen("/etc/nsswitch.conf", "w");
    ASSERT_NE(nullptr, f);
    std::fputs("hosts: files\n", f);
    std::fclose(f);
    const Order::View again = Order::getResolverOrder();
    // The same entries pointer after the file was rewritten shows the order was not read again.
    EXPECT_EQ(first.entries, again.entries);
    EXPECT_EQ(2u, again.count);
}
