#pragma once
// The progress of a file on standard error, as Linux tools show it. On a terminal one line per
// file that redraws in place at most ten times a second: the name, bytes done and total, the
// rate and the time left, cut to the terminal's width. Anywhere else one line per file when it
// has arrived, without carriage returns, for a log. Quiet: nothing.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace qorfm {

using ProgressClock = std::chrono::steady_clock;

enum class ProgressMode {
    Quiet,     // --quiet: only errors
    Lines,     // standard error is no terminal: a line per file that arrived
    Terminal,  // a line per file, redrawn in place
};

// Where the progress goes, how, and the clock it measures with; tests give their own.
struct ProgressSink {
    std::FILE* out = stderr;
    ProgressMode mode = ProgressMode::Lines;
    std::function<int()> columns = [] { return 80; };  // asked at every redraw: a terminal may be resized
    std::function<ProgressClock::time_point()> now = [] { return ProgressClock::now(); };
};

// Standard error as it is: a terminal or not, unless `quiet`.
ProgressSink StderrProgress(bool quiet);

// The width of the terminal on `fd`; else $COLUMNS when it is a number; else 80.
int TerminalColumns(int fd);

// 512 B, 1.5 KiB, 29.3 MiB: binary units, one decimal above bytes.
std::string ByteCountText(std::int64_t bytes);
// 0:07, 12:34, 1:02:03; "--" when unknown or beyond 99 hours.
std::string DurationText(std::optional<double> seconds);

// How far one file has come.
struct FileFigures {
    std::int64_t bytes = 0;
    std::optional<std::int64_t> total;  // none when the sender does not tell it
    double seconds = 0;                 // since the file began

    // Bytes a second since the file began; none before the first byte.
    std::optional<double> Rate() const;
    // At that rate, rounded up; none without a total or a rate.
    std::optional<double> SecondsLeft() const;
};

// "NAME  12.0 KiB / 29.3 KiB  41%  1.2 MiB/s  0:14 left", at most `columns` - 1 columns wide
// so that it never wraps: the name gives way first, down to its first 8 bytes, then the end
// of the line. `name` is shown as it is: callers pass panel text through TerminalText.
std::string RunningText(std::string_view name, const FileFigures& figures, int columns);
// "NAME: 29.3 KiB in 0:02, 14.6 KiB/s".
std::string ArrivedText(std::string_view name, const FileFigures& figures);

// `text` cut to at most `columns` - 1 bytes (never fewer than one column), between characters.
std::string FitColumns(std::string_view text, int columns);

// One file at a time.
class ProgressLine {
public:
    explicit ProgressLine(ProgressSink sink);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // A file begins; `name` is panel text, made safe here.
    void Start(std::string_view name, std::optional<std::int64_t> total);
    void Update(std::int64_t bytes);
    // The file arrived whole: its last state stays on the terminal, or its line is written.
    void Finish();
    // Something else is about to be written: a line on the terminal is ended where it stands.
    void Interrupt();

private:
    FileFigures Figures() const;
    void Draw(const std::string& text);

    ProgressSink m_sink;
    std::string m_name;
    std::optional<std::int64_t> m_total;
    std::int64_t m_bytes = 0;
    ProgressClock::time_point m_start{};
    ProgressClock::time_point m_lastDraw{};
    bool m_started = false;
    bool m_lineOpen = false;  // the cursor stands at the end of a drawn line
};

}  // namespace qorfm
