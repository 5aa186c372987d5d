// The command line of qor-panel-sim: the options of a growing log.

#include "sim/SimOptions.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct OptionsCase {
    std::vector<std::string> args;  // after --card DIR
    std::string error;              // empty: accepted
};

// The ten cases pin the exact wording of the messages, so rewording one in the parser means
// changing it here too.
TEST(SimOptions, GrowLogOptions)
{
    qortest::TempDir card;
    const std::vector<OptionsCase> cases = {
        {{}, ""},
        {{"--grow-log", "DATALOG.CSV"}, ""},
        {{"--grow-log", "LOGS/DATALOG.CSV", "--grow-every-ms", "250"}, ""},
        {{"--grow-every-ms", "5", "--grow-log", "A.CSV"}, ""},
        {{"--grow-log", "/tmp/DATALOG.CSV"}, "bad value for --grow-log (a file on the card, relative to its folder): /tmp/DATALOG.CSV"},
        {{"--grow-log", "../DATALOG.CSV"}, "bad value for --grow-log (a file on the card, relative to its folder): ../DATALOG.CSV"},
        {{"--grow-log", ""}, "bad value for --grow-log (a file on the card, relative to its folder): "},
        {{"--grow-log", "A.CSV", "--grow-every-ms", "0"}, "bad value for --grow-every-ms: 0"},
        {{"--grow-log", "A.CSV", "--grow-every-ms", "1s"}, "bad value for --grow-every-ms: 1s"},
        {{"--grow-every-ms", "100"}, "--grow-every-ms needs --grow-log NAME"},
    };
    for (const OptionsCase& c : cases) {
        std::vector<std::string> args = {"--card", card.Path().string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Options and error start fresh for each case, so nothing from an earlier parse can make a
        // later one pass.
        qorsim::SimOptions o;
        std::string error;
        const bool ok = qorsim::ParseSimOptions(args, o, error);
        const std::string shown = ::testing::PrintToString(c.args);
        EXPECT_EQ(ok, c.error.empty()) << shown << ": " << error;
        EXPECT_EQ(error, c.error) << shown;
        // A refused command line says nothing about the options, so their values are compared just
        // for accepted ones.
        if (!ok) continue;
        // When the option is absent, find stops at the end and the index equals the size, which
        // stands for "expect an empty path". In the fourth case the index is 2, so the value
        // expected is args[3], A.CSV.
        const std::size_t log = std::find(c.args.begin(), c.args.end(), "--grow-log") - c.args.begin();
        EXPECT_EQ(o.growLog, log < c.args.size() ? std::filesystem::path(c.args[log + 1]) : std::filesystem::path()) << shown;
        const std::size_t every = std::find(c.args.begin(), c.args.end(), "--grow-every-ms") - c.args.begin();
        // Without the option the interval must come out as 1000, even when no log is grown.
        EXPECT_EQ(o.growEvery.count(), every < c.args.size() ? std::stoll(c.args[every + 1]) : 1000) << shown;
    }
}

}  // namespace
