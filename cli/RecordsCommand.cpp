// qorfm records: the records of a panel's data-log file read straight from its card, as the
// program's viewer reads them: one read request into the record cache, then the header line
// and the cached records byte for byte (or a summary), and optionally following the file.

#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/Panel.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "datalog/DataLogFile.h"
#include "datalog/DataLogSource.h"
#include "datalog/ReadChoice.h"
#include "datalog/ReadProgress.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>
#include <unistd.h>

namespace qorfm {

namespace {

using Clock = std::chrono::steady_clock;

// Records a follow reads at once when it catches up, so that its cache stays small.
constexpr std::uint32_t kFollowBatch = 10000;

struct RecordsOptions {
    std::string file;
    std::optional<READ_CHOICE> choice;  // none: the last 10, as the viewer opens
    bool info = false;
    std::optional<double> followSeconds;
};

bool ParseSeconds(const std::string& text, double& seconds)
{
    char* end = nullptr;
    errno = 0;
    seconds = std::strtod(text.c_str(), &end);
    return errno == 0 && end != text.c_str() && *end == '\0' && seconds > 0 && seconds <= 86400;
}

bool ParseOptions(std::span<const std::string> args, RecordsOptions& o)
{
    READ_CHOICE choice;
    int options = 0;  // --all, --first, --last, --from
    bool to = false;
    bool count = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--all") {
            choice.nOption = ReadOption::All;
            ++options;
        } else if ((a == "--first" || a == "--last") && hasValue) {
            choice.nOption = a == "--first" ? ReadOption::First : ReadOption::Last;
            (a == "--first" ? choice.strFirstCount : choice.strLastCount) = args[++i];
            ++options;
        } else if (a == "--from" && hasValue) {
            choice.nOption = ReadOption::FromIndex;
            choice.strFromIndex = args[++i];
            ++options;
        } else if (a == "--to" && hasValue && !to) {
            choice.bToIndex = true;
            choice.strToIndex = args[++i];
            to = true;
        } else if (a == "--count" && hasValue && !count) {
            choice.bToIndex = false;
            choice.strCount = args[++i];
            count = true;
        } else if (a == "--info") {
            o.info = true;
        } else if (a == "--follow" && hasValue) {
            double seconds = 0;
            if (!ParseSeconds(args[++i], seconds)) return false;
            o.followSeconds = seconds;
        } else if (a.starts_with("--") || !o.file.empty()) {
            return false;
        } else {
            o.file = a;
        }
    }
    const bool from = options == 1 && choice.nOption == ReadOption::FromIndex;
    if (o.file.empty() || options > 1 || (from && to == count) || (!from && (to || count)) ||
        (o.info && o.followSeconds))
        return false;
    if (options == 1) o.choice = choice;
    return true;
}

// The read's status line on a terminal, at most ten times a second.
class TerminalProgress final : public IReadProgress {
public:
    ~TerminalProgress() override
    {
        if (m_bShown) std::fputc('\n', stderr);
    }
    void SetProgressRange(std::uint32_t, std::uint32_t) override {}
    void SetStatusText(std::string_view text) override { m_strStatus = text; }
    void SetProgressPos(std::uint32_t) override
    {
        const Clock::time_point now = Clock::now();
        if (m_bShown && now - m_lastShown < std::chrono::milliseconds(100)) return;
        std::fprintf(stderr, "\r%s", m_strStatus.c_str());
        std::fflush(stderr);
        m_lastShown = now;
        m_bShown = true;
    }

private:
    std::string m_strStatus;
    Clock::time_point m_lastShown;
    bool m_bShown = false;
};

void WriteLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void PrintReaderText(const CDataLogFile& reader)
{
    std::fprintf(stderr, "%s\n", TerminalText(reader.GetErrorText(), LineBreaks::Keep).c_str());
}

// Whether every record of the request's window that the file holds arrived.
bool WindowComplete(const CDataLogFile& reader)
{
    const std::uint64_t first = reader.GetStartIndex();
    const std::uint64_t last =
        std::min<std::uint64_t>(first + reader.GetReadCount(), std::uint64_t{reader.GetRecordCount()} + 1) - 1;
    if (last < first) return true;
    const std::size_t cached =
        reader.Cache().CountInRange(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(last));
    if (cached == last - first + 1) return true;
    std::fprintf(stderr, "Only %zu of the %llu records asked for could be read.\n", cached,
                 static_cast<unsigned long long>(last - first + 1));
    return false;
}

bool Flushed()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    std::fprintf(stderr, "Cannot write the records: %s\n", std::strerror(errno));
    return false;
}

bool Sleep(double seconds)
{
    const Clock::time_point until =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (!StopSignals::Requested() && Clock::now() < until)
        std::this_thread::sleep_for(std::min<Clock::duration>(until - Clock::now(), std::chrono::milliseconds(50)));
    return !StopSignals::Requested();
}

// Prints every record appended after `lastPrinted` every `seconds`, until a stop signal.
int Follow(CDataLogFile& reader, const std::string& file, double seconds, std::uint32_t lastPrinted)
{
    const StopSignals signals;
    while (Sleep(seconds)) {
        if (!reader.RefreshFileInfo()) {
            PrintReaderText(reader);
            return kExitFailed;
        }
        const std::optional<bool> sameHeader = reader.IsHeaderUnchanged();
        if (!sameHeader) {
            std::fprintf(stderr, "Cannot read the header of %s again.\n", file.c_str());
            return kExitFailed;
        }
        if (!*sameHeader) {
            std::fprintf(stderr, "The header of %s changed.\n", file.c_str());
            return kExitFailed;
        }
        while (!StopSignals::Requested()) {
            const std::uint32_t count = reader.GetRecordCount();
            if (count < lastPrinted) {
                std::fprintf(stderr, "%s got shorter: it holds %u records, and record %u was printed.\n",
                             file.c_str(), count, lastPrinted);
                return kExitFailed;
            }
            if (count == lastPrinted) break;
            reader.ClearCache();
            reader.SetReadCount(std::min(count - lastPrinted, kFollowBatch));
            if (reader.ReadRecords(ReadMode::AtIndex, lastPrinted + 1) == ReadResult::Failed) {
                PrintReaderText(reader);
                return kExitFailed;
            }
            // The file changed between the two looks at its size: look again.
            if (reader.GetStartIndex() != lastPrinted + 1) continue;
            for (const CRecordView record : reader.Cache()) WriteLine(record.Line());
            if (!Flushed()) return kExitFailed;
            // A slot without a record before the last one holds a damaged line, which stays
            // lost; only the last slot's line may still be being written.
            const std::uint32_t windowEnd = reader.GetStartIndex() + reader.GetReadCount() - 1;
            const bool lastMayGrow = windowEnd >= reader.GetRecordCount() && !reader.Cache().Contains(windowEnd);
            const std::uint32_t done = lastMayGrow ? windowEnd - 1 : windowEnd;
            if (done == lastPrinted) break;
            lastPrinted = done;
        }
    }
    return kExitOk;
}

}  // namespace

int RunRecords(const Target& target, std::span<const std::string> args)
{
    RecordsOptions options;
    if (!ParseOptions(args, options)) return kExitUsage;

    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return kExitFailed;
    // As the window's View Selected File Data button.
    if (!SupportsDataLogView()) {
        std::fputs("The panel does not offer the data-log view.\n", stderr);
        return kExitFailed;
    }
    CCardFileAccess card(&comm);
    CCardDataLogSource source(card);
    CDataLogFile reader(&source);
    if (!reader.Open(options.file)) {
        PrintReaderText(reader);
        return kExitFailed;
    }

    READ_REQUEST request;
    if (options.choice) {
        READ_REFUSAL refusal;
        if (!MakeReadRequest(*options.choice, reader.GetRecordCount(), request, refusal)) {
            std::fprintf(stderr, "%s\n", refusal.text.c_str());
            return kExitUsageReported;
        }
    }
    ReadResult result = ReadResult::Complete;
    {
        TerminalProgress progress;
        if (::isatty(STDERR_FILENO) == 1) reader.SetProgress(&progress);
        result = RunReadRequest(reader, request);
        reader.SetProgress(nullptr);
    }
    if (result == ReadResult::Failed) {
        PrintReaderText(reader);
        return kExitFailed;
    }
    const bool complete = WindowComplete(reader);

    if (options.info) {
        std::printf("Total Records: %u\nFirst record logged at: %s\nLast record logged at: %s\nRecordSet: %s\n",
                    reader.GetRecordCount(), reader.FormatRecordTime(reader.GetFirstRecordTime()).c_str(),
                    reader.FormatRecordTime(reader.GetLastRecordTime()).c_str(), reader.GetRecordSetText().c_str());
    } else {
        WriteLine(reader.GetHeader());
        WriteLine("\n");
        for (const CRecordView record : reader.Cache()) WriteLine(record.Line());
    }
    if (!Flushed() || !complete) return kExitFailed;
    if (!options.followSeconds) return kExitOk;
    return Follow(reader, options.file, *options.followSeconds,
                  reader.Cache().Empty() ? 0 : reader.Cache().Back().Index());
}

}  // namespace qorfm
