// The progress arithmetic and the status box texts of a transfer.

#include "transfer/TransferProgress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

TEST(TransferProgressTest, PercentIsExactWithoutOverflow)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int64_t bytes, size;
        int percent;
    };
    // Results round down: 25000000 of 30000000 is 83.3 and gives 83. kMax / 100 drops a remainder,
    // so only one byte more reaches a full percent, hence the + 1 in the last row. A size of zero
    // or below counts as complete, and negative bytes count as 0.
    const Case cases[] = {
        {0, 1000, 0},
        {999, 1000, 99},
        {1000, 1000, 100},
        {5000, 100, 100},  // a listing size older than the file
        {0, 0, 100},
        {10, -1, 100},
        {-5, 1000, 0},
        // Above 21,474,836 bytes, bytes * 100 no longer fits 32 bits.
        {21474837, 21474837, 100},
        {21474836, 21474837, 99},
        {25000000, 30000000, 83},
        {2147483000, 2147483647, 99},
        {1073741823, 2147483647, 49},
        {kMax - 1, kMax, 99},
        {kMax / 2, kMax, 49},
        {kMax / 100 + 1, kMax, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransferPercent(c.bytes, c.size), c.percent) << c.bytes << " of " << c.size;
    // Every step of a large file against the 64-bit result.
    const std::int64_t size = 33553919;
    // The products here reach about 3.36 billion, past 32 bits but far inside 64, so the plain
    // formula is a valid reference. ASSERT stops at the first mismatch instead of reporting up to
    // 132,000 of them.
    for (std::int64_t bytes = 0; bytes <= size; bytes += 254)
        ASSERT_EQ(TransferPercent(bytes, size), static_cast<int>(bytes * 100 / size)) << bytes;
}

TEST(TransferProgressTest, StatusTextFollowsTheRun)
{
    // The clock captures now by reference, so each assignment below sets the time that the next
    // update reads.
    LOCAL_CLOCK_TIME now{9, 5, 7};
    CTransferStatusText status([&] { return now; });

    status.Empty();
    status.UpdateTransferTime();  // transfer mode on
    EXPECT_EQ(status.GetText(), "Start Time: 09:05:07");
    now = {9, 6, 0};
    // This time, 09:06:00, must not survive in the final text: the end time is that of the latest
    // update.
    status.UpdateTransferTime();  // a block
    now = {10, 0, 59};
    status.UpdateTransferTime();  // transfer mode off
    status.AppendStatus(TRANSFER_CANCELLED);
    EXPECT_EQ(status.GetText(), "Start Time: 09:05:07\n End Time: 10:00:59\n   Status: Cancelled");

    // The next run starts with a fresh start time.
    status.Empty();
    now = {23, 59, 59};
    status.UpdateTransferTime();
    status.UpdateTransferTime();
    status.AppendStatus(TRANSFER_OK);
    EXPECT_EQ(status.GetText(), "Start Time: 23:59:59\n End Time: 23:59:59\n   Status: Sucess");
}

TEST(TransferProgressTest, TransferModeShowsTheOverallBarOnlyForSeveralEntries)
{
    const TRANSFER_MODE_STATE one = GetTransferModeState(true, 1);
    EXPECT_FALSE(one.bControlsEnabled);
    EXPECT_FALSE(one.bOverallBarShown);
    EXPECT_FALSE(one.bFilesTextShown);
    EXPECT_TRUE(one.bFileBarShown);
    EXPECT_TRUE(one.bCancelShown);
    EXPECT_EQ(one.group, "Transfer");

    const TRANSFER_MODE_STATE two = GetTransferModeState(true, 2);
    EXPECT_TRUE(two.bOverallBarShown);
    EXPECT_TRUE(two.bFilesTextShown);

    // The count stays at 2 here, so the hidden overall bar comes from the mode being off and not
    // from the number of entries.
    const TRANSFER_MODE_STATE after = GetTransferModeState(false, 2);
    EXPECT_TRUE(after.bControlsEnabled);
    EXPECT_FALSE(after.bOverallBarShown);
    EXPECT_FALSE(after.bFileBarShown);
    EXPECT_FALSE(after.bCancelShown);
    EXPECT_EQ(after.group, "Last Tranfer");
}

}  // namespace
