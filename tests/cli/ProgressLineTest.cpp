/*
 * Checks the progress display of a file transfer, from single figures to the bytes sent to a
 * terminal. The first tests call the text functions directly: sizes, durations, rates, and a whole
 * line fitted to a width. The fixture then drives a ProgressLine through one script, TwoFiles, in
 * each output mode, with a clock and a width that the script changes between calls. The script's
 * steps depend on the time set just before them. The last test reads the width from the
 * environment.
 */
#include "cli/ProgressLine.h"

#include "tests/cli/CapturedStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using qorfm::FileFigures;
using qorfm::ProgressLine;
using qorfm::ProgressMode;

TEST(ProgressLine, BytesAndDurationsAsText)
{
    // The unit is chosen after rounding: 1048575 bytes are 1023.999 KiB, which would print as
    // 1024.0, so the text moves on to 1.0 MiB, while 1048524 still rounds to 1023.9. Negative
    // counts read as zero.
    const std::pair<std::int64_t, const char*> bytes[] = {
        {0, "0 B"},
        {-5, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KiB"},
        {1536, "1.5 KiB"},
        {30000, "29.3 KiB"},
        {1048524, "1023.9 KiB"},
        {1048575, "1.0 MiB"},  // not 1024.0 KiB
        {33553919, "32.0 MiB"},
        {std::numeric_limits<std::int64_t>::max(), "8.0 EiB"},
    };
    for (const auto& [n, text] : bytes) EXPECT_EQ(qorfm::ByteCountText(n), text) << n;

    // Fractions of a second are cut off, so 59.9 gives 0:59. From 100 hours on, and for negative,
    // NaN or absent values, there is no figure to show.
    const std::pair<std::optional<double>, const char*> durations[] = {
        {std::nullopt, "--"},
        {0.0, "0:00"},
        {59.9, "0:59"},
        {60.0, "1:00"},
        {3599.0, "59:59"},
        {3600.0, "1:00:00"},
        {99 * 3600 + 59 * 60 + 59.0, "99:59:59"},
        {100 * 3600.0, "--"},
        {-1.0, "--"},
        {std::nan(""), "--"},
    };
    for (const auto& [seconds, text] : durations)
        EXPECT_EQ(qorfm::DurationText(seconds), text) << (seconds ? *seconds : -99);
}

TEST(ProgressLine, RateAndTimeLeftFromTheBytesSinceTheFileBegan)
{
    struct Case {
        FileFigures figures;
        std::optional<double> rate;
        std::optional<double> left;
    };
    // A rate needs both bytes and elapsed time. The time left also needs a listed size: 600 bytes
    // to go at 400 / 1.5 a second take 2.25 seconds, shown as 3. A file that outgrows its listed
    // size has 0 left, not a negative time.
    const Case cases[] = {
        {{0, 1000, 0.0}, std::nullopt, std::nullopt},
        {{0, 1000, 2.0}, std::nullopt, std::nullopt},  // nothing yet, however long it waits
        {{500, 1000, 0.0}, std::nullopt, std::nullopt},
        {{500, 1000, 1.0}, 500.0, 1.0},
        {{400, 1000, 1.5}, 400 / 1.5, 3.0},  // 2.25 s rounds up
        {{1000, 1000, 4.0}, 250.0, 0.0},
        {{1200, 1000, 4.0}, 300.0, 0.0},  // longer than listed
        {{500, std::nullopt, 1.0}, 500.0, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.figures.bytes << " bytes in " << c.figures.seconds << " s");
        EXPECT_EQ(c.figures.Rate(), c.rate);
        EXPECT_EQ(c.figures.SecondsLeft(), c.left);
    }
}

TEST(ProgressLine, TheLineShowsNameBytesRateAndTimeLeftAndNeverWraps)
{
    // 12288 bytes in 2 seconds are 6144 a second, or 6.0 KiB/s. The 17712 still to come need 2.88
    // seconds, rounded up to 3, while 40.96 percent is cut to 40.
    const FileFigures going{12288, 30000, 2.0};
    EXPECT_EQ(qorfm::RunningText("LOG1.CSV", going, 80), "LOG1.CSV  12.0 KiB / 29.3 KiB  40%  6.0 KiB/s  0:03 left");
    EXPECT_EQ(qorfm::RunningText("LOG1.CSV", {0, 30000, 0.0}, 80), "LOG1.CSV  0 B / 29.3 KiB  0%  --  -- left");
    EXPECT_EQ(qorfm::RunningText("BIG.BIN", {1048576, std::nullopt, 0.5}, 80), "BIG.BIN  1.0 MiB / --  2.0 MiB/s  -- left");
    EXPECT_EQ(qorfm::ArrivedText("LOG1.CSV", {30000, 30000, 4.0}), "LOG1.CSV: 29.3 KiB in 0:04, 7.3 KiB/s");
    EXPECT_EQ(qorfm::ArrivedText("LOG1.CSV", {300, 300, 0.0}), "LOG1.CSV: 300 B in 0:00");

    // The name gives way first, down to 8 bytes; then the end of the line.
    const std::string name = "A_VERY_LONG_DATALOG_NAME_FROM_LINE_7.CSV";
    // One column stays free, so 80 columns hold 79 bytes: the figures take 48 and leave 31 for the
    // name.
    EXPECT_EQ(qorfm::RunningText(name, going, 80),
              "A_VERY_LONG_DATALOG_NAME_FROM_L  12.0 KiB / 29.3 KiB  40%  6.0 KiB/s  0:03 left");
    // At 39 bytes the name stops at its minimum of 8, and the remaining 31 cut the figures short.
    EXPECT_EQ(qorfm::RunningText(name, going, 40), "A_VERY_L  12.0 KiB / 29.3 KiB  40%  6.0");
    EXPECT_EQ(qorfm::RunningText(name, going, 1), "A");
    for (int columns = 1; columns <= 100; ++columns)
        EXPECT_LE(qorfm::RunningText(name, going, columns).size(), static_cast<std::size_t>(std::max(columns - 1, 1)));

    // Cut between characters, whether a name is UTF-8 or not.
    EXPECT_EQ(qorfm::FitColumns("Pr\xc3\xbc" "fstand", 4), "Pr");
    // The limit is one byte less than the columns. Four bytes hold the two-byte letter whole;
    // three would split it, so it is dropped.
    EXPECT_EQ(qorfm::FitColumns("Pr\xc3\xbc" "fstand", 5), "Pr\xc3\xbc");
    EXPECT_EQ(qorfm::FitColumns("Pr\xfc" "fstand", 4), "Pr\xfc");
    // These are continuation bytes with no lead byte, so there is no character start to step back
    // to and the cut stays at two bytes.
    EXPECT_EQ(qorfm::FitColumns("\xbc\xbc\xbc\xbc", 3), "\xbc\xbc");
}

// A file's line written to a stream in memory, with a clock the test moves and a terminal
// whose width the test sets.
class ProgressLineOutput : public testing::Test {
protected:
    qorfm::ProgressSink Sink(ProgressMode mode)
    {
        qorfm::ProgressSink sink;
        sink.out = m_out.File();
        sink.mode = mode;
        // Both functions read the fixture's fields at each call, so a change made by the script
        // takes effect on the next draw.
        sink.columns = [this] { return m_columns; };
        sink.now = [this] { return qorfm::ProgressClock::time_point{} + m_elapsed; };
        return sink;
    }
    // Two files: the first arrives after four seconds, the second is cut short by a message.
    void TwoFiles(ProgressLine& line)
    {
        line.Start("LOG1.CSV", 30000);
        m_elapsed = 50ms;
        line.Update(6144);  // within a tenth of a second: not drawn
        m_elapsed = 2s;
        line.Update(12288);
        m_elapsed = 2050ms;
        // Just 50 ms after the last draw, so nothing is drawn, but the count must be kept: Finish
        // reports these 30000 bytes.
        line.Update(30000);
        m_elapsed = 4s;
        line.Finish();
        // Drawn at once although the clock still stands where the first file finished. The escape
        // byte in the name must come out as "?", or the name could control the terminal.
        line.Start("Pr\xfc" "f\x1b[2J.CSV", 10);
        line.Interrupt();
        m_elapsed = 4200ms;
        m_columns = 20;
        // 200 ms after the start, so it is drawn, cut to 19 bytes for the 20 columns.
        line.Update(5);
    }

    qortest::CapturedStream m_out;
    int m_columns = 80;
    std::chrono::milliseconds m_elapsed{0};
};

TEST_F(ProgressLineOutput, OnATerminalEachFileRedrawsInPlaceAtMostTenTimesASecond)
{
    {
        // The inner block destroys the line before the output is read, and that supplies the last
        // line break, since the second file is not finished.
        ProgressLine line(Sink(ProgressMode::Terminal));
        TwoFiles(line);
    }
    // Each draw returns to the start of the line and ends with the code that clears the rest, so a
    // shorter text leaves nothing of a longer one behind.
    EXPECT_EQ(m_out.Text(),
              "\rLOG1.CSV  0 B / 29.3 KiB  0%  --  -- left\x1b[K"
              "\rLOG1.CSV  12.0 KiB / 29.3 KiB  40%  6.0 KiB/s  0:03 left\x1b[K"
              "\rLOG1.CSV: 29.3 KiB in 0:04, 7.3 KiB/s\x1b[K\n"
              // The name through the terminal filter; the message's line break; a narrower terminal.
              "\rPr\xfc" "f?[2J.CSV  0 B / 10 B  0%  --  -- left\x1b[K\n"
              "\rPr\xfc" "f?[2J  5 B / 10 \x1b[K\n");
}

TEST_F(ProgressLineOutput, ElsewhereAFileThatArrivedGetsOneLineAndQuietGetsNone)
{
    {
        ProgressLine line(Sink(ProgressMode::Lines));
        TwoFiles(line);
    }
    EXPECT_EQ(m_out.Text(), "LOG1.CSV: 29.3 KiB in 0:04, 7.3 KiB/s\n");
    {
        // A stream of its own, because the shared one already holds the line from the first half.
        qortest::CapturedStream quiet;
        qorfm::ProgressSink sink = Sink(ProgressMode::Quiet);
        sink.out = quiet.File();
        ProgressLine line(sink);
        TwoFiles(line);
        line.Finish();
        EXPECT_EQ(quiet.Text(), "");
    }
}

TEST(ProgressLine, TheWidthOfAStreamThatIsNoTerminalComesFromColumnsOrIs80)
{
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const char* before = std::getenv("COLUMNS");
    // Copied, because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const std::pair<const char*, int> cases[] = {{"132", 132}, {"abc", 80}, {"0", 80}, {"-5", 80}, {"", 80}, {nullptr, 80}};
    for (const auto& [columns, width] : cases) {
        if (columns)
            ::setenv("COLUMNS", columns, 1);
        else
            ::unsetenv("COLUMNS");
        EXPECT_EQ(qorfm::TerminalColumns(fds[1]), width) << (columns ? columns : "unset");
    }
    // The environment belongs to the whole process, so later tests must find it as it was, set or
    // unset.
    if (saved)
        ::setenv("COLUMNS", saved->c_str(), 1);
    else
        ::unsetenv("COLUMNS");
    ::close(fds[0]);
    ::close(fds[1]);
}

}  // namespace
