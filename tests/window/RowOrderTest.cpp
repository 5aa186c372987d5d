/*
 * Exercises code that needs no open window: a sort of row numbers driven by a comparison callback,
 * the file list's comparison of two directory entries, and text helpers for sizes and names. The
 * sort receives row indices only, so its callback looks up the keys itself. CompareEntries takes
 * its direction from the static s_bSortAscending, which outlives a test, so the test that changes
 * it sets it back to true at the end.
 */
#include "dialog/RowOrder.h"
#include "window/QorFileListDlg.h"
#include "window/RemoteText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

TEST(RowOrder, SortsStablyByTheComparison)
{
    const std::vector<int> keys = {3, 1, 2, 1, 3, 0, 2};
    std::vector<int> rows(keys.size());
    std::iota(rows.begin(), rows.end(), 0);
    SortRowOrder(rows, [&](int a, int b) { return keys[a] - keys[b]; });
    // Equal keys keep their starting order: key 0 is row 5, key 1 rows 1 and 3, key 2 rows 2 and
    // 6, key 3 rows 0 and 4.
    EXPECT_EQ(rows, (std::vector<int>{5, 1, 3, 2, 6, 0, 4}));
}

TEST(RowOrder, ContradictoryAnswersStillKeepEveryRowOnce)
{
    std::mt19937 random(7);
    for (std::size_t n : {0u, 1u, 2u, 3u, 17u, 1000u}) {
        std::vector<int> rows(n);
        std::iota(rows.begin(), rows.end(), 0);
        // Answers -1, 0 or 1 without looking at the rows, so two calls for one pair can disagree.
        // std::sort has undefined behaviour with such a comparison.
        SortRowOrder(rows, [&](int, int) { return static_cast<int>(random() % 3) - 1; });
        std::vector<int> sorted = rows;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> expected(n);
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(sorted, expected) << n;
    }
}

TEST(CompareEntries, FollowsTheColumnAndTheDirection)
{
    const auto entry = [](const char* name, const char* size, CCardDateTime when) {
        return DIR_DATA{name, size, when};
    };
    const CCardDateTime early = CCardDateTime::FromFields(2020, 1, 1, 0, 0, 0);
    const CCardDateTime late = CCardDateTime::FromFields(2021, 1, 1, 0, 0, 0);
    const CCardDateTime invalid = CCardDateTime::FromFields(2021, 13, 1, 0, 0, 0);
    const DIR_DATA a = entry("a.csv", "2000000000", early);
    // The sizes differ by 4000000000, which does not fit in a 32-bit int.
    const DIR_DATA b = entry("B.CSV", "-2000000000", late);
    const DIR_DATA dir = entry("\xE9", "<DIR>", invalid);

    CQorFileListDlg::s_bSortAscending = true;
    EXPECT_GT(CQorFileListDlg::CompareEntries(a, b, 1), 0);  // case-sensitive bytes: 'a' after 'B'
    EXPECT_LT(CQorFileListDlg::CompareEntries(a, dir, 1), 0);  // bytes above 127 sort last
    EXPECT_GT(CQorFileListDlg::CompareEntries(a, b, 2), 0);  // no overflow on the difference
    EXPECT_LT(CQorFileListDlg::CompareEntries(dir, a, 2), 0);  // "<DIR>" reads as 0
    EXPECT_LT(CQorFileListDlg::CompareEntries(a, b, 3), 0);
    EXPECT_EQ(CQorFileListDlg::CompareEntries(a, a, 3), 0);
    EXPECT_LT(CQorFileListDlg::CompareEntries(dir, dir, 3), 0);  // anything invalid is "less"
    EXPECT_LT(CQorFileListDlg::CompareEntries(a, dir, 3), 0);
    EXPECT_EQ(CQorFileListDlg::CompareEntries(a, b, 0), 0);
    EXPECT_EQ(CQorFileListDlg::CompareEntries(a, b, 4), 0);

    CQorFileListDlg::s_bSortAscending = false;
    EXPECT_LT(CQorFileListDlg::CompareEntries(a, b, 1), 0);
    EXPECT_LT(CQorFileListDlg::CompareEntries(a, b, 2), 0);
    EXPECT_GT(CQorFileListDlg::CompareEntries(a, b, 3), 0);
    CQorFileListDlg::s_bSortAscending = true;
}

TEST(RemoteText, SizesAndNames)
{
    EXPECT_EQ(LeadingNumber("1234"), 1234);
    EXPECT_EQ(LeadingNumber("  -17 bytes"), -17);
    EXPECT_EQ(LeadingNumber("<DIR>"), 0);
    EXPECT_EQ(LeadingNumber(""), 0);
    EXPECT_EQ(LeadingNumber("99999999999999999999999"), INT64_MAX);
    // The explicit length 6 keeps the embedded NUL, which would otherwise end the string after
    // "A".
    EXPECT_EQ(ReadableName(std::string("A\0B\x1F\x7F\xE9", 6)), "A?B??\xE9");
    EXPECT_EQ(UpperAscii("*.csv\xE9"), "*.CSV\xE9");
    EXPECT_TRUE(EqualNoCase("Data.Csv", "DATA.CSV"));
    EXPECT_FALSE(EqualNoCase("\xE9", "\xC9"));
}
