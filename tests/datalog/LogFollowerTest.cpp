// Following a growing log: each look hands on the complete records after the last one taken,
// in index order and once each, whatever way the file grew; a record still being written
// waits for the rest; a damaged line stays lost; a file that got shorter, got another header or
// was rewritten to the same size ends the following.

#include "datalog/LogFollower.h"
#include "datalog/ViewerSession.h"
#include "tests/datalog/LogFixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using logtest::FakeLogSource;
using logtest::LogText;
using logtest::RecordLine;

// One change of the file, then one look.
struct Step {
    const char* what;
    std::function<void(std::string& file)> change;
    CLogFollower::Look look;
    std::vector<std::uint32_t> taken;  // the Index fields of the records handed on
};

struct FollowCase {
    const char* name;
    std::uint32_t records;  // at the start, all taken
    std::vector<Step> steps;
};

void PrintTo(const FollowCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint32_t> Range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> v;
    for (std::uint32_t i = first; i <= last; ++i) v.push_back(i);
    return v;
}

void Append(std::string& file, std::uint32_t first, std::uint32_t last)
{
    for (std::uint32_t i = first; i <= last; ++i) file += RecordLine(i);
}

class Following : public ::testing::TestWithParam<FollowCase> {};

TEST_P(Following, HandsOnEachNewCompleteRecordOnce)
{
    const FollowCase& c = GetParam();
    FakeLogSource source(LogText(c.records));
    CViewerSession scratch(&source);
    ASSERT_TRUE(scratch.Reader().Open("LOG.CSV"));
    CLogFollower follower(scratch, c.records);
    for (const Step& step : c.steps) {
        step.change(source.Content());
        std::vector<std::uint32_t> taken;
        std::uint32_t lastIndex = 0;
        const CLogFollower::Look look = follower.LookAgain([&](std::uint32_t index, const CRecordView& record) {
            // A record is numbered by the slot its line starts in: after a damaged line that is
            // not the number it carries, but it still only grows.
            EXPECT_GT(index, lastIndex) << step.what;
            lastIndex = index;
            taken.push_back(static_cast<std::uint32_t>(std::stoul(std::string(record.Field(2)))));
        });
        EXPECT_EQ(look, step.look) << step.what;
        EXPECT_EQ(taken, step.taken) << step.what;
    }
}

const auto kNothing = [](std::string&) {};

INSTANTIATE_TEST_SUITE_P(
    Log, Following,
    ::testing::Values(
        FollowCase{"WholeRecords",
                   5,
                   {{"nothing new", kNothing, CLogFollower::Look::UpToDate, {}},
                    {"three more", [](std::string& f) { Append(f, 6, 8); }, CLogFollower::Look::NewRecords, Range(6, 8)},
                    {"one more", [](std::string& f) { Append(f, 9, 9); }, CLogFollower::Look::NewRecords, {9}}}},
        FollowCase{"APartialRecordWaitsForTheRest",
                   5,
                   {{"half of record 6", [](std::string& f) { f += RecordLine(6).substr(0, 17); },
                     CLogFollower::Look::UpToDate, {}},
                    {"all but its line end", [](std::string& f) { f += RecordLine(6).substr(17, 17); },
                     CLogFollower::Look::UpToDate, {}},
                    {"its line end and record 7", [](std::string& f) { f += "\n" + RecordLine(7); },
                     CLogFollower::Look::NewRecords, {6, 7}}}},
        FollowCase{"ADamagedLineStaysLostAndTheNextOnesCome",
                   5,
                   {{"record 6 cut short, then 7 and 8",
                     [](std::string& f) {
                         f += RecordLine(6).substr(0, 20) + "\n";
                         Append(f, 7, 8);
                     },
                     CLogFollower::Look::NewRecords, {7, 8}},
                    {"record 9", [](std::string& f) { Append(f, 9, 9); }, CLogFollower::Look::NewRecords, {9}}}},
        FollowCase{"ManyBatchesInOneLook",
                   3,
                   {{"more than a batch", [](std::string& f) { Append(f, 4, CLogFollower::kBatch + 10); },
                     CLogFollower::Look::NewRecords, Range(4, CLogFollower::kBatch + 10)}}},
        FollowCase{"ARewriteToTheSameSizeEndsIt",
                   5,
                   {{"three more", [](std::string& f) { Append(f, 6, 8); }, CLogFollower::Look::NewRecords, Range(6, 8)},
                    {"the last record rewritten in place",
                     [](std::string& f) { f[f.size() - 2] = f[f.size() - 2] == '1' ? '2' : '1'; },
                     CLogFollower::Look::Rewritten, {}}}},
        FollowCase{"AShorterFileEndsIt",
                   8,
                   {{"cut to 6 records", [](std::string& f) { f = LogText(6); }, CLogFollower::Look::Shorter, {}}}},
        FollowCase{"ANewHeaderEndsIt",
                   4,
                   {{"rewritten with another header",
                     [](std::string& f) { f = "date,time,Index,Level\n" + LogText(6).substr(logtest::kHeaderLength); },
                     CLogFollower::Look::HeaderChanged, {}}}}),
    [](const ::testing::TestParamInfo<FollowCase>& param) { return std::string(param.param.name); });

TEST(LogFollower, StopsBetweenBatchesWhenAsked)
{
    FakeLogSource source(LogText(2));
    CViewerSession scratch(&source);
    ASSERT_TRUE(scratch.Reader().Open("LOG.CSV"));
    CLogFollower follower(scratch, 2);
    Append(source.Content(), 3, 2 * CLogFollower::kBatch + 2);
    std::size_t taken = 0;
    int asked = 0;
    EXPECT_EQ(follower.LookAgain([&](std::uint32_t, const CRecordView&) { ++taken; }, [&] { return ++asked > 1; }),
              CLogFollower::Look::NewRecords);
    EXPECT_EQ(taken, CLogFollower::kBatch);
    EXPECT_EQ(follower.LastTaken(), CLogFollower::kBatch + 2);
    // The next look goes on from there.
    EXPECT_EQ(follower.LookAgain([&](std::uint32_t, const CRecordView&) { ++taken; }), CLogFollower::Look::NewRecords);
    EXPECT_EQ(taken, 2 * CLogFollower::kBatch);
    EXPECT_EQ(follower.RecordCount(), 2 * CLogFollower::kBatch + 2);
}

}  // namespace
