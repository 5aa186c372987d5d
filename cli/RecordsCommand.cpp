// qorfm records: the records of a panel's data-log file read straight from its card, as the
// program's viewer reads them: the window of one read request, read through the record cache
// in batches and printed as each batch arrives (the header line, then the records byte for
// byte), or a summary; and optionally following the file.

#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/Panel.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "datalog/DataLogSource.h"
#include "datalog/LocalDataLogSource.h"
#include "datalog/LogFollower.h"
#include "datalog/ReadChoice.h"
#include "datalog/ReadProgress.h"
#include "datalog/ViewerSession.h"
#include "datalog/ViewerTexts.h"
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

namespace qorfm {

namespace {

using Clock = std::chrono::steady_clock;

// Records read into the cache at once, so that memory stays bounded by the batch.
constexpr std::uint32_t kBatch = CLogFollower::kBatch;

struct RecordsOptions {
    std::string file;
    std::optional<READ_CHOICE> choice;  // none: the last 10, as the viewer opens
    bool info = false;
    std::optional<double> followSeconds;
    bool quiet = false;
};

bool IsWholeNumber(std::string_view text)
{
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Whole seconds: a shorter interval asks the panel more often than any log grows.
bool ParseSeconds(const std::string& text, double& seconds)
{
    if (!IsWholeNumber(text)) return false;
    seconds = std::stod(text);
    return seconds >= 1 && seconds <= 86400;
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
        } else if ((a == "--first" || a == "--last" || a == "--from" || a == "--to") && hasValue &&
                   !IsWholeNumber(args[i + 1])) {
            return false;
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
        } else if (a == "--quiet") {
            o.quiet = true;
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

// How far the read of a window has come, counting across its batches.
class BatchProgress : public IReadProgress {
public:
    // The batch about to be read starts after `done` of the `total` records.
    void StartBatch(std::uint64_t done, std::uint64_t total)
    {
        m_nDone = done;
        m_nTotal = total;
    }
    void SetProgressRange(std::uint32_t, std::uint32_t) override {}
    void SetStatusText(std::string_view) override {}

protected:
    std::uint64_t m_nDone = 0;
    std::uint64_t m_nTotal = 0;
};

// The read's status line on a terminal, at most ten times a second.
class TerminalProgress final : public BatchProgress {
public:
    ~TerminalProgress() override
    {
        if (m_bShown) std::fputc('\n', stderr);
    }
    void SetProgressPos(std::uint32_t pos) override
    {
        const Clock::time_point now = Clock::now();
        if (m_bShown && now - m_lastShown < std::chrono::milliseconds(100)) return;
        std::fprintf(stderr, "\rReading %llu of %llu records...", static_cast<unsigned long long>(m_nDone + pos),
                     static_cast<unsigned long long>(m_nTotal));
        std::fflush(stderr);
        m_lastShown = now;
        m_bShown = true;
    }

private:
    Clock::time_point m_lastShown;
    bool m_bShown = false;
};

// The whole file's read (--all) as a file's progress line: the records' share of the file's
// bytes stands for the bytes read.
class WholeFileProgress final : public BatchProgress {
public:
    WholeFileProgress(ProgressLine& line, std::int64_t fileBytes) : m_line(line), m_nFileBytes(fileBytes) {}
    void SetProgressPos(std::uint32_t pos) override
    {
        if (m_nTotal == 0) return;
        const double share = static_cast<double>(m_nDone + pos) / static_cast<double>(m_nTotal);
        m_line.Update(static_cast<std::int64_t>(share * static_cast<double>(m_nFileBytes)));
    }

private:
    ProgressLine& m_line;
    std::int64_t m_nFileBytes;
};

void WriteLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
}

void PrintReaderText(const CDataLogFile& reader)
{
    std::fprintf(stderr, "%s\n", TerminalText(reader.GetErrorText(), LineBreaks::Keep).c_str());
}

// What a streamed read found: how many records came, as runs of indices.
struct StreamedRecords {
    std::size_t count = 0;
    std::vector<CRecordCache::IndexRange> ranges;
    std::uint32_t last = 0;  // the highest index read; 0 for none

    void Add(const CRecordCache& cache)
    {
        count += cache.Size();
        for (const CRecordCache::IndexRange& range : cache.IndexRanges()) {
            if (!ranges.empty() && ranges.back().last + 1 == range.first)
                ranges.back().last = range.last;
            else
                ranges.push_back(range);
        }
        if (!cache.Empty()) last = cache.Back().Index();
    }
};

// Reads records first .. last of the file into the cache a batch at a time, printing each batch
// unless `print` is false, and lets the cache go after each; `progress` hears how far it got.
ReadResult StreamRecords(CViewerSession& session, std::uint32_t first, std::uint32_t last, bool print,
                         StreamedRecords& streamed, BatchProgress* progress)
{
    CDataLogFile& reader = session.Reader();
    reader.SetProgress(progress);
    const std::uint64_t total = last < first ? 0 : std::uint64_t{last} - first + 1;
    ReadResult result = ReadResult::Complete;
    for (std::uint64_t at = first; at <= last && result == ReadResult::Complete; at += kBatch) {
        const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(kBatch, std::uint64_t{last} - at + 1));
        if (progress) progress->StartBatch(at - first, total);
        result = reader.StoreRecords(static_cast<std::uint32_t>(at), n);
        if (print)
            for (const CRecordView record : session.Cache()) WriteLine(record.Line());
        streamed.Add(session.Cache());
        session.ClearCache();
    }
    reader.SetProgress(nullptr);
    return result;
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
int Follow(CViewerSession& session, const std::string& file, double seconds, std::uint32_t lastPrinted)
{
    CLogFollower follower(session, lastPrinted);
    const StopSignals signals;
    while (Sleep(seconds)) {
        const CLogFollower::Look look =
            follower.LookAgain([](std::uint32_t, const CRecordView& record) { WriteLine(record.Line()); },
                               [] { return StopSignals::Requested().load(); });
        if (!Flushed()) return kExitFailed;
        switch (look) {
        case CLogFollower::Look::Unreachable:
            PrintReaderText(session.Reader());
            return kExitFailed;
        case CLogFollower::Look::HeaderUnread:
            std::fprintf(stderr, "Cannot read the header of %s again.\n", file.c_str());
            return kExitFailed;
        case CLogFollower::Look::HeaderChanged:
            std::fprintf(stderr, "The header of %s changed.\n", file.c_str());
            return kExitFailed;
        case CLogFollower::Look::Shorter:
            std::fprintf(stderr, "%s got shorter: it holds %u records, and record %u was printed.\n", file.c_str(),
                         follower.RecordCount(), follower.LastTaken());
            return kExitFailed;
        case CLogFollower::Look::Rewritten:
            std::fprintf(stderr, "%s was rewritten: record %u is not the one printed.\n", file.c_str(),
                         follower.LastTaken());
            return kExitFailed;
        case CLogFollower::Look::UpToDate:
        case CLogFollower::Look::NewRecords:
        case CLogFollower::Look::Stopped:
            break;
        }
    }
    return kExitOk;
}

// Opens the file through `source`, prints the records the options ask for and follows the
// file when asked to.
int ReadRecordsFrom(IDataLogSource& source, const RecordsOptions& options)
{
    CViewerSession session(&source);
    CDataLogFile& reader = session.Reader();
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
    // The request's window, as a read request sets it; the file's size is asked again first, so
    // that records appended since the open count.
    if (!reader.RefreshFileInfo()) {
        PrintReaderText(reader);
        return kExitFailed;
    }
    if (request.readCount) reader.SetReadCount(*request.readCount);
    reader.SetReadWindow(request.mode, request.index);
    const std::uint32_t first = reader.GetStartIndex();
    const auto last = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t{first} + reader.GetReadCount(), std::uint64_t{reader.GetRecordCount()} + 1) - 1);

    if (!options.info) {
        WriteLine(reader.GetHeader());
        WriteLine("\n");
    }
    // The whole file (--all) has a file's progress line; other reads say how many records came,
    // on a terminal.
    const ProgressSink sink = StderrProgress(options.quiet);
    ProgressLine line(sink);
    std::optional<WholeFileProgress> fileProgress;
    std::optional<TerminalProgress> recordsProgress;
    BatchProgress* progress = nullptr;
    if (options.choice && options.choice->nOption == ReadOption::All) {
        line.Start(options.file, reader.GetFileSize());
        progress = &fileProgress.emplace(line, reader.GetFileSize());
    } else if (sink.mode == ProgressMode::Terminal) {
        progress = &recordsProgress.emplace();
    }
    StreamedRecords streamed;
    const ReadResult result = StreamRecords(session, first, last, !options.info, streamed, progress);
    const std::size_t wanted = last < first ? 0 : std::size_t{last} - first + 1;
    if (result != ReadResult::Failed && streamed.count == wanted) {
        // Every record read: the whole file came.
        line.Update(reader.GetFileSize());
        line.Finish();
    }
    line.Interrupt();
    recordsProgress.reset();
    if (result == ReadResult::Failed) {
        Flushed();
        PrintReaderText(reader);
        return kExitFailed;
    }
    if (streamed.count != wanted)
        std::fprintf(stderr, "Only %zu of the %zu records asked for could be read.\n", streamed.count, wanted);

    if (options.info) {
        const std::string summary =
            RecordSummaryText(reader.GetRecordCount(), reader.FormatRecordTime(reader.GetFirstRecordTime()),
                              reader.FormatRecordTime(reader.GetLastRecordTime()), SummaryLayout::Lines);
        std::printf("%s\nRecordSet: %s\n", summary.c_str(), RecordSetText(streamed.ranges).c_str());
    }
    if (!Flushed() || streamed.count != wanted) return kExitFailed;
    if (!options.followSeconds) return kExitOk;
    return Follow(session, options.file, *options.followSeconds, streamed.last);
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
    return ReadRecordsFrom(source, options);
}

int RunLocalRecords(std::span<const std::string> args)
{
    RecordsOptions options;
    if (!ParseOptions(args, options)) return kExitUsage;
    CLocalDataLogSource source;
    return ReadRecordsFrom(source, options);
}

}  // namespace qorfm
