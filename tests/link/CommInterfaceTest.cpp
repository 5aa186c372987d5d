/*
 * Checks how the link object words its errors and how it reads and judges a panel's identity, with
 * real exchanges over 127.0.0.1. The text tests set an error directly or let a scripted peer spoil
 * the reply. The identity tests let a loopback panel serve a block that the link object fetches
 * and compares with the supported types. Unless the caller passes a DEVICE_INFO, the result lands
 * in the process-wide block behind GetDeviceInfo(), and the pending system error is shared in the
 * same way. Tests that depend on either therefore set it first.
 */
#include "link/CommInterface.h"

#include "dorrel/TransportErrors.h"
#include "link/DeviceInfo.h"
#include "tests/support/LoopbackPanel.h"
#include "tests/support/ScriptedPeer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace std::chrono_literals;
using qortest::IdentityBlock;
using qortest::LoopbackPanel;

// The text is built from the table entry, a command line and an error code line, joined by line
// breaks. A message code of 0 drops the command line, so {24, 0} gives only "File System Error."
// and "Error Code: 24".
TEST(CommInterface, ComposesTheErrorTextFromTableCodeAndMessage)
{
    struct Case {
        std::uint32_t error;
        std::uint8_t code;
        const char* text;
    };
    const Case cases[] = {
        {2, 143,
         "Incorrect Communication Packet  (Time Out Error). \nCheck cable and communication port.\nCommand: 143\nError "
         "Code: 2"},
        {1, 128, "Incorrect Communication Packet  (Checksum Error).\nCommand: 128\nError Code: 1"},
        {39, 18,
         "Error C01_5:  Unable to Connect to host device.\nPlease check the cable and connection.\nCommand: 18\nError "
         "Code: 39"},
        {24, 0, "File System Error.\nError Code: 24"},
        {30, 143, "Lanvik dll not initialized.\nCommand: 143\nError Code: 30"},
        {212, 143, "User aborted communication.\nCommand: 143\nError Code: 212"},
        {5, 143,
         "Error C01_4:  Unknown communication error. Please check the cable and connection.\nCommand: 143\nError Code: "
         "5"},
    };
    for (const Case& c : cases) {
        CCommInterface comm("127.0.0.1", 1);
        // Code 5 takes its text from a pending system error when there is one, so the generic
        // C01_4 wording appears only after this is cleared.
        dorrel::SetLastSystemError(0);
        comm.SetCommError(c.error, c.code);
        EXPECT_EQ(comm.GetErrorText(), c.text);
    }
    // For these codes only the presence of a text is checked, not its wording.
    for (std::uint32_t code : {3u, 6u, 7u, 8u, 9u, 10u, 11u, 14u, 15u, 16u, 17u, 18u, 19u, 20u, 21u, 23u, 31u, 32u,
                               33u, 34u, 35u, 36u, 37u, 100u, 101u})
        EXPECT_FALSE(CCommInterface::ErrorMessage(code).empty()) << code;
    // Code 4 has no entry, and the lookup answers with an empty string.
    EXPECT_TRUE(CCommInterface::ErrorMessage(4).empty());
}

TEST(CommInterface, AnUnknownCodeWithAPendingSystemErrorShowsTheSystemText)
{
    CCommInterface comm("127.0.0.1", 1);
    // This replaces the C01_4 wording for code 5, while the command and error code lines stay as
    // they are.
    dorrel::SetLastSystemError(ECONNRESET);
    comm.SetCommError(5, 143);
    EXPECT_EQ(comm.GetErrorText(), std::string(std::strerror(ECONNRESET)) + "\nCommand: 143\nError Code: 5");
    // The pending error does not belong to comm and would outlive it, so it is cleared for
    // whatever runs next.
    dorrel::SetLastSystemError(0);
}

// The same link object fails twice. The second text must hold nothing of the first, which shows
// that a new failure replaces the text instead of adding to it.
TEST(CommInterface, AFailedExchangeAddsTheTransportDetailOnceAndKeepsOnlyTheLastText)
{
    // The reply repeats the request's number and raises only its message code by one, so 143 is
    // answered with 144 and the code is the part that does not match.
    qortest::ScriptedPeer peer([](const dorrel::FrameHeader& r, std::span<const std::uint8_t>, bool&) {
        return qortest::ReplyFrame({r.number, static_cast<std::uint8_t>(r.code + 1), 0}, {});
    });
    CCommInterface comm("127.0.0.1", peer.Port());
    std::uint8_t reply[255];
    std::uint32_t len = 0;
    EXPECT_FALSE(comm.ProcessMsgCode(143, {}, reply, len));
    EXPECT_EQ(comm.GetErrorText(),
              "Incorrect Communication Packet  (Incorrect message code).\nCommand: 143\nError Code: 3\n"
              "Reply with message code 144 to message 143");
    EXPECT_FALSE(comm.ProcessMsgCode(128, {}, reply, len));
    EXPECT_EQ(comm.GetErrorText(),
              "Incorrect Communication Packet  (Incorrect message code).\nCommand: 128\nError Code: 3\n"
              "Reply with message code 129 to message 128");
}

TEST(CommInterface, ReadDeviceInfoCutsLongRepliesAndZeroFillsShortOnes)
{
    LoopbackPanel panel;
    // The build number occupies bytes 48 to 51, lowest byte first, here 04 03 02 01. Writing 0xAA
    // to byte 51 turns it into 0xAA020304. Byte 52 lies just past the 52 bytes that are kept, so
    // 0xBB must vanish.
    auto longBlock = IdentityBlock(186, 'k', 20, 0x01020304, 100);
    longBlock[51] = 0xAA;
    longBlock[52] = 0xBB;
    panel.SetIdentity(longBlock);
    {
        CCommInterface comm("127.0.0.1", panel.Port());
        ASSERT_TRUE(comm.ReadDeviceInfo());
    }
    EXPECT_EQ(GetDeviceInfo().Build(), 0xAA020304u);
    EXPECT_EQ(GetDeviceInfo().bytes.size(), 52u);

    // Only bytes 0 to 4 arrive. The firmware number in byte 5 and the build in bytes 48 to 51 must
    // read as 0, although the query above left 20 and 0xAA020304 there.
    panel.SetIdentity({92, 0, 0, 0, 'i'});
    {
        CCommInterface comm("127.0.0.1", panel.Port());
        ASSERT_TRUE(comm.ReadDeviceInfo());
    }
    EXPECT_EQ(GetDeviceInfo().Type(), 92);
    EXPECT_EQ(GetDeviceInfo().FirmwareLetter(), 'i');
    EXPECT_EQ(GetDeviceInfo().FirmwareNumber(), 0);
    EXPECT_EQ(GetDeviceInfo().Build(), 0u);
}

TEST(CommInterface, AFailedIdentityQueryClearsOnlyTheTypeByte)
{
    GetDeviceInfo().bytes.fill(0);
    // Type 176 counts as a file-command panel, so the two capability checks below can turn false
    // only because the type byte was cleared.
    GetDeviceInfo().bytes[0] = 176;
    GetDeviceInfo().bytes[4] = 'k';
    qortest::ScriptedPeer peer([](const dorrel::FrameHeader&, std::span<const std::uint8_t>, bool& close) {
        // The peer hangs up without sending a reply.
        close = true;
        return std::vector<std::uint8_t>{};
    });
    CCommInterface comm("127.0.0.1", peer.Port());
    EXPECT_FALSE(comm.CheckDeviceType());
    EXPECT_EQ(GetDeviceInfo().Type(), 0);
    EXPECT_EQ(GetDeviceInfo().FirmwareLetter(), 'k');
    EXPECT_FALSE(UsesFileCommands());
    EXPECT_FALSE(HasFileAccessCommands());
    // The text is searched rather than compared, so any detail around the table entry does not
    // matter.
    EXPECT_NE(comm.GetErrorText().find("Error in transmitting data."), std::string::npos) << comm.GetErrorText();
}

TEST(CommInterface, AnIdentityOfTheCallersOwnLeavesTheProcessWideBlockAlone)
{
    GetDeviceInfo().bytes.fill(0);
    GetDeviceInfo().bytes[0] = 176;
    LoopbackPanel panel;
    // Type 162 does not use file commands and type 176 does, so the two answers at the end reveal
    // which block each overload reads.
    panel.SetIdentity(IdentityBlock(162, 'k', 20, 200));
    CCommInterface comm("127.0.0.1", panel.Port());
    DEVICE_INFO own;
    ASSERT_TRUE(comm.CheckDeviceType(own));
    EXPECT_EQ(own.Type(), 162);
    EXPECT_EQ(own.Build(), 200u);
    EXPECT_EQ(GetDeviceInfo().Type(), 176);
    EXPECT_FALSE(UsesFileCommands(own));
    EXPECT_TRUE(UsesFileCommands());
}

TEST(CommInterface, CheckDeviceTypeAcceptsTheSupportedPanels)
{
    struct Case {
        std::uint8_t type;
        char letter;
        std::uint8_t number;
        std::uint32_t build;
        bool accepted;
    };
    // In these rows types 176 and 177 pass from firmware i11 build 40. A higher number or a
    // capital letter outranks i11 before the build is looked at, so {176, 'I', 11, 0} passes with
    // build 0. Types 233, 169 and 1 fail however new their firmware is.
    const Case cases[] = {
        {186, 'a', 1, 0, true},     {186, 'z', 99, 0, true},     {177, 'i', 11, 39, false},
        {177, 'i', 11, 40, true},   {176, 'h', 99, 500, false},  {176, 'i', 11, 0, false},
        {176, 'i', 11, 40, true},   {176, 'i', 12, 0, true},     {176, 'I', 11, 0, true},
        {183, 'j', 1, 0, true},     {80, 'a', 0, 0, true},       {199, 'a', 0, 0, true},
        {232, 'a', 0, 0, true},     {233, 'k', 99, 999, false},  {162, 'a', 0, 0, true},
        {169, 'k', 20, 200, false}, {1, 'k', 20, 200, false},
    };
    LoopbackPanel panel;
    for (const Case& c : cases) {
        // The casts to int print numbers, since a stream would show a std::uint8_t as a character.
        SCOPED_TRACE(testing::Message() << int{c.type} << ' ' << c.letter << int{c.number} << " build " << c.build);
        panel.SetIdentity(IdentityBlock(c.type, c.letter, c.number, c.build));
        CCommInterface comm("127.0.0.1", panel.Port());
        EXPECT_EQ(comm.CheckDeviceType(), c.accepted);
        // A mismatch text carries no command or error code lines, and an accepted panel leaves the
        // text empty.
        EXPECT_EQ(comm.GetErrorText(), c.accepted ? "" : "Error: Device Type Mismatch");
    }
}

// Zero is also the type a failed query leaves behind. Unlike type 1, it is refused without the
// mismatch text.
TEST(CommInterface, TypeZeroIsRejectedWithoutAnyText)
{
    LoopbackPanel panel;
    panel.SetIdentity(IdentityBlock(0, 'k', 20, 200));
    CCommInterface comm("127.0.0.1", panel.Port());
    EXPECT_FALSE(comm.CheckDeviceType());
    EXPECT_EQ(comm.GetErrorText(), "");
}
