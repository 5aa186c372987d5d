// Address texts: one strict reader, and every place that takes an address refuses what it refuses.

#include "dorrel/Ipv4Address.h"
#include "dorrel/PanelServer.h"
#include "dorrel/SerialComm.h"
#include "dorrel/TransportErrors.h"
#include "sim/tftp/TftpServer.h"
#include "tests/support/LoopbackPanel.h"
#include "tests/tftp/TftpTestFiles.h"
#include "tftp/TftpClient.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace std::string_literals;

TEST(Ipv4Address, ReadsOnlyTheWholeDottedDecimalText)
{
    struct Case {
        std::string text;
        std::optional<std::uint32_t> address;
    };
    const Case cases[] = {
        {"0.0.0.0", 0u},
        {"127.0.0.1", 0x7F000001u},
        {"192.168.1.20", 0xC0A80114u},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"10.0.100.9", 0x0A006409u},
        {"", std::nullopt},
        {"1.2.3", std::nullopt},
        {"1.2.3.4.5", std::nullopt},
        {"1.2.3.4.", std::nullopt},
        {".1.2.3.4", std::nullopt},
        {"1..3.4", std::nullopt},
        {"256.1.1.1", std::nullopt},
        {"1.2.3.1000", std::nullopt},
        {"1234.1.1.1", std::nullopt},
        {"01.2.3.4", std::nullopt},
        {"1.2.3.00", std::nullopt},
        {"+1.2.3.4", std::nullopt},
        {"1.2.3.-4", std::nullopt},
        {" 1.2.3.4", std::nullopt},
        {"1.2.3.4 ", std::nullopt},
        {"1.2.3.4\n", std::nullopt},
        {"1.2.3.4\0junk"s, std::nullopt},
        {"1.2.3.4\0"s, std::nullopt},
        {"0x1.2.3.4", std::nullopt},
        {"1,2,3,4", std::nullopt},
        {"1.2.3.4/8", std::nullopt},
        {"1.2.3.4:69", std::nullopt},
        {"localhost", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(dorrel::ParseIpv4Address(c.text), c.address);
    }
}

// Each place that takes an address: the panel link, the TFTP client, and the emulated panel's
// two listeners. A text with something after the address must not reach a socket.
TEST(Ipv4Address, EveryPlaceThatTakesAnAddressRefusesTheRest)
{
    qortest::LoopbackPanel panel;  // a real panel behind the address the junk starts with
    const std::string junk = "127.0.0.1\0junk"s;
    qortest::TestFolder folder;

    CSerialComm link;
    link.SetCommModeToEthernetCE();
    link.SetIPAndPort(junk, panel.Port());
    std::uint8_t reply[100];
    std::uint32_t len = 0;
    EXPECT_EQ(link.ProccessMsgCode_NoThread(18, false, {}, reply, &len), dorrel::kErrInvalidArgument);
    EXPECT_EQ(panel.Server().GetConnectionCount(), 0u);

    CTFTPClient client;
    EXPECT_EQ(client.Start(TftpDirection::Get, "LOG.CSV", folder / "local", junk), TFTP_FAILED);
    EXPECT_EQ(client.GetErrorText(), "Invalid server address.");

    std::string error;
    dorrel::PanelServer server([] { return dorrel::PanelHandler{}; });
    EXPECT_FALSE(server.Start(junk, 0, error));
    EXPECT_NE(error.find("not an IPv4 address"), std::string::npos) << error;

    qorsim::TftpServer tftp(folder.Path());
    EXPECT_FALSE(tftp.Start(junk, 0, error));
    EXPECT_NE(error.find("Not an IPv4 address"), std::string::npos) << error;
}

}  // namespace
