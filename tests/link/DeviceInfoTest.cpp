/*
 * Checks the firmware ordering, the capability queries built on it and the helpers that join bytes
 * into numbers. The capability queries read either the process-wide identity block or one passed
 * in, so each row is asked both ways. SetDevice overwrites the shared block completely, which
 * keeps one row from influencing the next.
 */
#include "link/DeviceInfo.h"
#include "link/LsbMsb.h"

#include <gtest/gtest.h>

namespace {

// Fills in only the bytes the queries need: type at 0, letter at 4, number at 5 and build from 48.
// All other bytes are zeroed.
void SetDevice(std::uint8_t type, char letter, std::uint8_t number, std::uint32_t build)
{
    DEVICE_INFO& info = GetDeviceInfo();
    info.bytes.fill(0);
    info.bytes[0] = type;
    info.bytes[4] = static_cast<std::uint8_t>(letter);
    info.bytes[5] = number;
    // The build is stored lowest byte first, so 149 becomes 95 00 00 00 in hexadecimal.
    for (int i = 0; i < 4; ++i) info.bytes[48 + i] = static_cast<std::uint8_t>(build >> (8 * i));
}

// Reduces a comparison result to -1, 0 or 1, because the table fixes the order and not the size of
// the difference.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

}  // namespace

TEST(DeviceInfo, CompareFirmwareVersionOrdersLetterThenNumberThenCase)
{
    struct Case {
        char letter;
        int number;
        char refLetter;
        int refNumber;
        int sign;
    };
    // Letters are compared without case first, then numbers, and case only breaks a tie, with the
    // capital ranking higher. So i10 is below I11 by number, while I11 is above i11 by case. The
    // value 200 shows that numbers above 127 are not taken as negative.
    const Case cases[] = {
        {'i', 11, 'i', 11, 0},  {'I', 11, 'i', 11, 1},  {'i', 11, 'I', 11, -1}, {'h', 99, 'i', 11, -1},
        {'j', 0, 'i', 11, 1},   {'i', 12, 'i', 11, 1},  {'i', 10, 'I', 11, -1}, {'K', 3, 'k', 3, 1},
        {'i', 200, 'i', 11, 1}, {'i', 11, 'i', 200, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sign(CompareFirmwareVersion(c.letter, static_cast<std::uint8_t>(c.number), c.refLetter,
                                              static_cast<std::uint8_t>(c.refNumber))),
                  c.sign)
            << c.letter << c.number << " vs " << c.refLetter << c.refNumber;
    EXPECT_EQ(CompareFirmwareVersion('j', 1, 'i', 1), 'J' - 'I');
}

TEST(DeviceInfo, CapabilityQueriesFollowTypeAndFirmware)
{
    struct Case {
        std::uint8_t type;
        char letter;
        std::uint8_t number;
        std::uint32_t build;
        bool fileCommands, fileAccess, dataLogView;
    };
    // A capital letter again outranks its small one, so {169, 'I', 14, 0} has the data-log view
    // with build 0. The last row shows that this view can be granted by firmware alone, even for
    // type 0.
    const Case cases[] = {
        // set N: file commands and file access always; data-log view from i14 build 14
        {186, 'i', 14, 14, true, true, true},
        {186, 'i', 14, 13, true, true, false},
        {176, 'i', 13, 999, true, true, false},
        {183, 'j', 0, 0, true, true, true},
        // set E
        {92, 'i', 15, 0, false, true, true},
        {165, 'h', 99, 999, false, true, false},
        {169, 'I', 14, 0, false, true, true},
        // set K: file access from k3 build 149; data-log view from k5 build 76
        {161, 'k', 3, 149, false, true, false},
        {161, 'k', 3, 148, false, false, false},
        {163, 'k', 2, 999, false, false, false},
        {171, 'k', 4, 0, false, true, false},
        {180, 'k', 5, 76, false, true, true},
        {180, 'K', 5, 0, false, true, true},
        // other types
        {80, 'k', 5, 75, false, false, false},
        {80, 'l', 0, 0, false, false, true},
        {0, 'k', 20, 200, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.type} << ' ' << c.letter << int{c.number} << " build " << c.build);
        SetDevice(c.type, c.letter, c.number, c.build);
        EXPECT_EQ(UsesFileCommands(), c.fileCommands);
        EXPECT_EQ(HasFileAccessCommands(), c.fileAccess);
        EXPECT_EQ(SupportsDataLogView(), c.dataLogView);
        // The same answers from a block of one's own, whatever the process-wide one holds.
        const DEVICE_INFO own = GetDeviceInfo();
        // The copy was taken by value beforehand, so this fill cannot reach it, and a query that
        // read the shared block by mistake would see 0xFF everywhere.
        GetDeviceInfo().bytes.fill(0xFF);
        EXPECT_EQ(UsesFileCommands(own), c.fileCommands);
        EXPECT_EQ(HasFileAccessCommands(own), c.fileAccess);
        EXPECT_EQ(SupportsDataLogView(own), c.dataLogView);
    }
}

TEST(DeviceInfo, ByteOrderHelpers)
{
    // The low byte comes first: 0x07 * 256 + 0xE5 = 1792 + 229 = 2021.
    EXPECT_EQ(CLsbMsb(0xE5, 0x07).GetValue(), 2021);
    EXPECT_EQ(CLsbMsbFourBytes(0x04, 0x03, 0x02, 0x01).GetValue(), 0x01020304u);
    EXPECT_EQ(CLsbMsbFourBytes(0xFF, 0xFF, 0xFF, 0xFF).GetValue(), 0xFFFFFFFFu);
}
