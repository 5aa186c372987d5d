/*
 * Formats and draws the progress of one file at a time. Start, Update and Finish follow a file,
 * and Interrupt ends an open line so that other output can start on a fresh one. A terminal gets a
 * line redrawn in place, other outputs only the arrival line, and quiet mode nothing. The text
 * functions keep no state.
 */
#include "cli/ProgressLine.h"

#include "cli/TerminalText.h"
#include "transfer/TransferProgress.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sys/ioctl.h>
#include <unistd.h>

namespace qorfm {

namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr double kLongestDuration = 99 * 3600 + 59 * 60 + 59;
// A name is cut no shorter than this: on a narrower terminal the end of the line goes instead.
constexpr std::size_t kShortestName = 8;

std::string RateText(const FileFigures& figures)
{
    const std::optional<double> rate = figures.Rate();
    return rate ? ByteCountText(std::llround(*rate)) + "/s" : "--";
}

}  // namespace

int TerminalColumns(int fd)
{
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    // COLUMNS counts only when the terminal gives no width, and only as a whole number from 1 to
    // 10000; otherwise 80 is assumed.
    if (const char* columns = std::getenv("COLUMNS")) {
        char* end = nullptr;
        const long n = std::strtol(columns, &end, 10);
        if (end != columns && *end == '\0' && n > 0 && n <= 10000) return static_cast<int>(n);
    }
    return 80;
}

ProgressSink StderrProgress(bool quiet)
{
    ProgressSink sink;
    sink.mode = quiet ? ProgressMode::Quiet
                      : ::isatty(STDERR_FILENO) == 1 ? ProgressMode::Terminal : ProgressMode::Lines;
    sink.columns = [] { return TerminalColumns(STDERR_FILENO); };
    return sink;
}

// 1536 gives "1.5 KiB", and 1048575 already gives "1.0 MiB". Negative counts show as "0 B".
std::string ByteCountText(std::int64_t bytes)
{
    if (bytes < 1024) return std::to_string(std::max<std::int64_t>(bytes, 0)) + " B";
    static constexpr const char* kUnits[] = {"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    double value = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 1023.95 would print as 1024.0 of the smaller unit.
    while (value >= 1023.95 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string DurationText(std::optional<double> seconds)
{
    // The negated comparison also catches NaN, which the cast below could not convert.
    if (!seconds || !(*seconds >= 0) || *seconds > kLongestDuration) return "--";
    const auto whole = static_cast<long>(*seconds);
    char text[32];
    // 3725 seconds give "1:02:05" and 65 give "1:05".
    if (whole >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

std::optional<double> FileFigures::Rate() const
{
    // No rate before the first byte or while no time has passed, which also rules out a division
    // by zero.
    if (bytes <= 0 || !(seconds > 0)) return std::nullopt;
    return static_cast<double>(bytes) / seconds;
}

std::optional<double> FileFigures::SecondsLeft() const
{
    if (!total) return std::nullopt;
    // Checked before the rate, so an empty file has 0 seconds left although it has no rate.
    // Otherwise 300 of 1000 bytes in 2 seconds leave 700 / 150, rounded up to 5.
    if (bytes >= *total) return 0.0;
    const std::optional<double> rate = Rate();
    if (!rate) return std::nullopt;
    return std::ceil(static_cast<double>(*total - bytes) / *rate);
}

std::string FitColumns(std::string_view text, int columns)
{
    // Leaves the last column free, since a line that wraps could not be redrawn with a carriage
    // return.
    return std::string(TerminalPrefix(text, static_cast<std::size_t>(columns > 1 ? columns - 1 : 1)));
}

std::string RunningText(std::string_view name, const FileFigures& figures, int columns)
{
    std::string numbers = ByteCountText(figures.bytes) + " / " + (figures.total ? ByteCountText(*figures.total) : "--");
    if (figures.total) numbers += "  " + std::to_string(TransferPercent(figures.bytes, *figures.total)) + "%";
    numbers += "  " + RateText(figures) + "  " + DurationText(figures.SecondsLeft()) + " left";

    const auto room = static_cast<std::size_t>(columns > 1 ? columns - 1 : 1);
    // On 80 columns with 40 characters of figures, 79 - 40 - 2 leaves 37 for the name.
    const std::size_t forName = room > numbers.size() + 2 ? room - numbers.size() - 2 : 0;
    if (name.size() > forName) name = TerminalPrefix(name, std::max(forName, kShortestName));
    return FitColumns(std::string(name) + "  " + numbers, columns);
}

std::string ArrivedText(std::string_view name, const FileFigures& figures)
{
    std::string text = std::string(name) + ": " + ByteCountText(figures.bytes) + " in " + DurationText(figures.seconds);
    if (figures.Rate()) text += ", " + RateText(figures);
    return text;
}

ProgressLine::ProgressLine(ProgressSink sink) : m_sink(std::move(sink)) {}

ProgressLine::~ProgressLine()
{
    Interrupt();
}

void ProgressLine::Start(std::string_view name, std::optional<std::int64_t> total)
{
    // Returns before m_started is set, and without it Update and Finish do nothing.
    if (m_sink.mode == ProgressMode::Quiet) return;
    Interrupt();
    m_name = TerminalText(name);
    m_total = total;
    m_bytes = 0;
    m_start = m_sink.now();
    m_started = true;
    if (m_sink.mode == ProgressMode::Terminal) Draw(RunningText(m_name, Figures(), m_sink.columns()));
}

void ProgressLine::Update(std::int64_t bytes)
{
    if (!m_started) return;
    // Kept even when nothing is drawn, so that Finish and the next redraw have the latest count.
    m_bytes = bytes;
    if (m_sink.mode == ProgressMode::Terminal && m_sink.now() - m_lastDraw >= kRedrawEvery)
        Draw(RunningText(m_name, Figures(), m_sink.columns()));
}

void ProgressLine::Finish()
{
    if (!m_started) return;
    const std::string text = ArrivedText(m_name, Figures());
    if (m_sink.mode == ProgressMode::Terminal)
        Draw(FitColumns(text, m_sink.columns()));
    else
        std::fprintf(m_sink.out, "%s", text.c_str());
    // Outside a terminal Draw has not run, so the line is marked open here for Interrupt to end
    // and flush it.
    m_lineOpen = true;
    m_started = false;
    Interrupt();
}

// Leaves m_started alone: after a message in the middle of a file, the next Update that is due
// draws the line again below it.
void ProgressLine::Interrupt()
{
    if (!m_lineOpen) return;
    std::fputc('\n', m_sink.out);
    std::fflush(m_sink.out);
    m_lineOpen = false;
}

FileFigures ProgressLine::Figures() const
{
    return {m_bytes, m_total, std::chrono::duration<double>(m_sink.now() - m_start).count()};
}

void ProgressLine::Draw(const std::string& text)
{
    // Back to the start of the line, the new text, and away with what is left of a longer one.
    std::fprintf(m_sink.out, "\r%s\x1b[K", text.c_str());
    std::fflush(m_sink.out);
    m_lastDraw = m_sink.now();
    m_lineOpen = true;
}

}  // namespace qorfm
