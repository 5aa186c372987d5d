// The compact record cache: map behaviour (ascending indices, no replacement), field access,
// walking and positions across runs, and memory kept to what it holds.

#include "datalog/RecordCache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// A record line of one length for every index below 10,000,000.
std::string Line(std::uint32_t index, std::size_t width = 0)
{
    char number[16];
    std::snprintf(number, sizeof number, "%07u", index);
    return "01/02/2021,10:00:00," + std::string(number) + "," + std::string(width, 'x') + "\n";
}

bool Put(CRecordCache& cache, std::uint32_t index, const std::string& line, std::uint32_t expected = 1)
{
    CCsvSplitter fields;
    fields.Split(std::string_view(line).substr(0, line.size() - 1));
    return cache.Insert(index, line, fields, expected);
}

std::vector<std::uint32_t> Indices(const CRecordCache& cache)
{
    std::vector<std::uint32_t> indices;
    for (const CRecordView record : cache) {
        EXPECT_EQ(std::stoul(std::string(record.Field(2))), record.Index());
        indices.push_back(record.Index());
    }
    return indices;
}

// The index at every position, as At() gives them.
std::vector<std::uint32_t> Positions(const CRecordCache& cache)
{
    std::vector<std::uint32_t> indices;
    for (std::size_t p = 0; p < cache.Size(); ++p) indices.push_back(cache.At(p).Index());
    return indices;
}

TEST(RecordCacheTest, KeepsIndicesAscendingWhateverTheOrderOfInsertion)
{
    CRecordCache cache;
    for (std::uint32_t i : {7u, 8u, 9u, 1u, 2u, 20u, 3u, 15u, 4u}) EXPECT_TRUE(Put(cache, i, Line(i)));
    EXPECT_EQ(Indices(cache), (std::vector<std::uint32_t>{1, 2, 3, 4, 7, 8, 9, 15, 20}));
    EXPECT_EQ(cache.Size(), 9u);
    EXPECT_EQ(cache.Front().Index(), 1u);
    EXPECT_EQ(cache.Back().Index(), 20u);

    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    for (const auto& r : cache.IndexRanges()) ranges.emplace_back(r.first, r.last);
    EXPECT_EQ(ranges, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{1, 4}, {7, 9}, {15, 15}, {20, 20}}));

    EXPECT_EQ(Positions(cache), (std::vector<std::uint32_t>{1, 2, 3, 4, 7, 8, 9, 15, 20}));
    EXPECT_TRUE(cache.Contains(8));
    EXPECT_FALSE(cache.Contains(5));
    EXPECT_FALSE(cache.Contains(0));
    EXPECT_EQ(cache.Find(6), cache.end());
    EXPECT_EQ((*cache.LowerBound(5)).Index(), 7u);
    EXPECT_EQ(cache.LowerBound(21), cache.end());
    EXPECT_EQ(cache.CountInRange(2, 15), 7u);
    EXPECT_EQ(cache.CountInRange(10, 14), 0u);
    EXPECT_EQ(cache.CountInRange(9, 8), 0u);
}

TEST(RecordCacheTest, StoredEntryIsNeverReplaced)
{
    CRecordCache cache;
    ASSERT_TRUE(Put(cache, 5, "01/02/2021,10:00:00,5,first\n"));
    ASSERT_TRUE(Put(cache, 6, Line(6)));
    EXPECT_FALSE(Put(cache, 5, "01/02/2021,10:00:00,5,other\n"));
    EXPECT_FALSE(Put(cache, 6, "01/02/2021,10:00:00,6,and another one, longer\n"));
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ((*cache.Find(5)).Field(3), "first");
    EXPECT_EQ((*cache.Find(6)).Line(), Line(6));
}

TEST(RecordCacheTest, GivesFieldsAsSplitAndTheLineAsItCame)
{
    CRecordCache cache;
    const std::string quoted = "01/02/2021, 10:00:00 ,\"a, \"\"b\"\"\",\"\",on\r\n";
    ASSERT_TRUE(Put(cache, 3, quoted));
    ASSERT_TRUE(Put(cache, 4, "01/02/2021,10:00:01,\"\"\"\",x,off\r\n"));
    const CRecordView first = *cache.Find(3);
    ASSERT_EQ(first.FieldCount(), 5u);
    EXPECT_EQ(first.Field(1), "10:00:00");
    EXPECT_EQ(first.Field(2), "a, \"b\"");
    EXPECT_EQ(first.Field(3), "");
    EXPECT_EQ(first.Field(4), "on");
    EXPECT_EQ(first.Line(), quoted);
    EXPECT_EQ((*cache.Find(4)).Field(2), "\"");
    EXPECT_EQ((*cache.Find(4)).Field(4), "off");
}

TEST(RecordCacheTest, LongRecordsSpreadOverSeveralRunsThatWalkAsOne)
{
    CRecordCache cache;
    // 100 KiB lines: a run holds two of them.
    for (std::uint32_t i = 1; i <= 5; ++i) ASSERT_TRUE(Put(cache, i, Line(i, 100 * 1024), 6 - i));
    cache.ShrinkToFit();
    EXPECT_EQ(cache.RunCount(), 3u);
    EXPECT_EQ(Indices(cache), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Positions(cache), (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(cache.IndexRanges().size(), 1u);
    EXPECT_EQ(cache.At(4).Line(), Line(5, 100 * 1024));
    // Inserting before a full run, between runs, keeps the positions right.
    CRecordCache gaps;
    for (std::uint32_t i : {10u, 11u, 12u, 1u, 5u}) ASSERT_TRUE(Put(gaps, i, Line(i, 100 * 1024)));
    EXPECT_EQ(Indices(gaps), (std::vector<std::uint32_t>{1, 5, 10, 11, 12}));
    EXPECT_EQ(Positions(gaps), (std::vector<std::uint32_t>{1, 5, 10, 11, 12}));
}

TEST(RecordCacheTest, HoldsLittleMoreThanItsLinesOnceABlockEnds)
{
    CRecordCache cache;
    std::size_t lineBytes = 0;
    // A block that expected a million records and brought 1,000.
    for (std::uint32_t i = 1; i <= 1000; ++i) {
        const std::string line = Line(i);
        lineBytes += line.size();
        ASSERT_TRUE(Put(cache, i, line, 1'000'000 - (i - 1)));
    }
    cache.ShrinkToFit();
    // Three fields of 8 bytes each beside each line, and one run.
    EXPECT_EQ(cache.RunCount(), 1u);
    EXPECT_LE(cache.AllocatedBytes(), lineBytes + 1000 * 3 * 8 + 256);
    EXPECT_EQ(Indices(cache).size(), 1000u);

    cache.Clear();
    EXPECT_TRUE(cache.Empty());
    EXPECT_EQ(cache.begin(), cache.end());
    EXPECT_EQ(cache.AllocatedBytes(), 0u);
    EXPECT_TRUE(Put(cache, 1, Line(1)));
}

TEST(RecordCacheTest, RecordsOfAnotherShapeStartTheirOwnRun)
{
    CRecordCache cache;
    ASSERT_TRUE(Put(cache, 1, Line(1)));
    ASSERT_TRUE(Put(cache, 2, "01/02/2021,10:00:00,2,x,extra field\n"));
    ASSERT_TRUE(Put(cache, 3, Line(3, 5)));
    EXPECT_EQ(cache.RunCount(), 3u);
    EXPECT_EQ((*cache.Find(2)).FieldCount(), 5u);
    EXPECT_EQ((*cache.Find(3)).Field(3), "xxxxx");
    EXPECT_EQ(Indices(cache), (std::vector<std::uint32_t>{1, 2, 3}));
}

}  // namespace
