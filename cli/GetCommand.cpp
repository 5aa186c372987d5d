// qorfm get and move: the program's Copy and Move run on named files of the panel.

#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/Panel.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "transfer/FileTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>

namespace qorfm {

namespace {

enum class OnConflict { Skip, Overwrite };

// The defaults are what a command line without options gets: the current folder as destination,
// and existing files left alone.
struct GetOptions {
    std::filesystem::path to = ".";
    bool autoFolders = false;
    bool addCsvExt = false;
    OnConflict onConflict = OnConflict::Skip;
    bool quiet = false;
    std::vector<std::string> names;
};

// Options must come before the names. The first argument without a leading "--" ends them, so in
// "A.CSV --quiet" the second word is a file name too.
bool ParseOptions(std::span<const std::string> args, GetOptions& options)
{
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            // Steps past the "--" itself, so that it does not become the first name.
            ++i;
            break;
        }
        if (a == "--auto-folders") {
            options.autoFolders = true;
        } else if (a == "--add-csv-ext") {
            options.addCsvExt = true;
        } else if (a == "--quiet") {
            options.quiet = true;
        } else if (a == "--to" && i + 1 < args.size()) {
            options.to = args[++i];
        } else if (a == "--on-conflict" && i + 1 < args.size() &&
                   (args[i + 1] == "skip" || args[i + 1] == "overwrite")) {
            // The condition has already checked the value, so anything but "skip" is "overwrite"
            // here. Other values, like a missing one, fall through to the usage error below.
            options.onConflict = args[++i] == "skip" ? OnConflict::Skip : OnConflict::Overwrite;
        } else {
            return false;
        }
    }
    // i stands at the first name, or at the end when there is none, which is refused: the command
    // has no default selection.
    options.names.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return !options.names.empty();
}

// The run's window on standard error: its messages (notes only without --quiet), a progress
// line per file, and the conflict rule of the command line in place of the dialog.
class ConsoleHost final : public ITransferHost {
public:
    ConsoleHost(OnConflict onConflict, bool quiet)
        : m_onConflict(onConflict), m_quiet(quiet), m_line(StderrProgress(quiet))
    {
    }
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    // The transfer needs its host when it is constructed, so the host learns of the transfer only
    // afterwards. Until then a stop request has nothing to cancel.
    void Attach(CFileTransfer& transfer) { m_pTransfer = &transfer; }

    void FileFetchStarted(std::string_view name, std::int64_t size) override { m_line.Start(name, size); }
    void ShowTransferProgress(std::int64_t bytes, std::int64_t) override
    {
        // A stop request is picked up here, between pieces of a file, and handed on as a cancel.
        // The host itself does not end the run.
        if (StopSignals::Requested() && m_pTransfer) m_pTransfer->RequestCancel();
        m_line.Update(bytes);
    }
    void FileFetchEnded(bool bArrived) override
    {
        // Finish leaves the arrival line and closes it, after which Interrupt has nothing to do.
        // For a file that did not arrive, Interrupt alone ends the half-drawn line, so the next
        // message starts on a fresh one.
        if (bArrived) m_line.Finish();
        m_line.Interrupt();
    }
    bool AskYesNo(const std::string& question) override
    {
        // Only the automatic folders ask: a script cannot answer, and the root folder is
        // where the file would go without them.
        Note(TerminalText(question, LineBreaks::Keep) + "\nYes: copying it to the root folder.");
        return true;
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        // A message without an icon is a note and falls away with --quiet; one with an icon is
        // printed in any case.
        if (icon == MessageIcon::None) {
            Note(TerminalText(text, LineBreaks::Keep));
            return;
        }
        m_line.Interrupt();
        std::fprintf(stderr, "%s\n", TerminalText(text, LineBreaks::Keep).c_str());
    }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) override
    {
        // The conflict rule answers at once and is marked to hold for later conflicts as well. A
        // skip is marked for this file alone, and its note names the file.
        if (m_onConflict == OnConflict::Overwrite) {
            data.m_nAction = ACTION_OVERWRITE;
            data.m_bApplyToNext = true;
            return true;
        }
        Note(TerminalText(data.m_strTarget.string()) + " exists; " + TerminalText(data.m_strFileName) + " skipped.");
        data.m_nAction = ACTION_SKIP;
        data.m_bApplyToNext = false;
        return true;
    }

private:
    // What the run says that is no error, made safe for the terminal: --quiet leaves it out.
    void Note(const std::string& shown)
    {
        if (m_quiet) return;
        m_line.Interrupt();
        std::fprintf(stderr, "%s\n", shown.c_str());
    }

    OnConflict m_onConflict;
    bool m_quiet;
    ProgressLine m_line;
    CFileTransfer* m_pTransfer = nullptr;
};

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    // The four-iterator form also compares the lengths, so a name does not match one it merely
    // begins. The casts are needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The entry of `name`: spelled exactly, or else the only one that differs in letter case.
std::optional<int> FindEntry(const CDirData& listing, std::string_view name)
{
    // An exact match returns at once, even after a folded one was seen. With "A.CSV" and "a.csv"
    // listed, "a.csv" finds the second, while "A.csv" fits both and finds neither.
    std::optional<int> folded;
    int foldedCount = 0;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const std::string entry = listing.GetAt(i).m_strName;
        if (entry == name) return i;
        if (EqualIgnoringCase(entry, name)) {
            folded = i;
            ++foldedCount;
        }
    }
    return foldedCount == 1 ? folded : std::nullopt;
}

// Lists the panel, as connecting does, and selects the named entries in list order.
bool SelectNamedFiles(const Target& target, const std::vector<std::string>& names, TRANSFER_REQUEST& request)
{
    // This channel is local to the selection; the transfer gets the address and port through the
    // request. The panel must be identified first, because UsesFileCommands answers for the
    // identified panel and decides how to list.
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return false;
    CCardFileAccess card(&comm);
    const bool listed =
        UsesFileCommands() ? card.ListFiles(request.listing, "*.*") : card.ListFilesByPacket(request.listing, "*.*");
    if (!listed) {
        PrintFailure(comm, card);
        return false;
    }
    // The set gives list order and drops repeats: names found at 5, 2 and 5 select 2 and 5, so a
    // file named twice is copied once.
    std::set<int> selected;
    // A bad name does not end the loop, so every one is reported in a single run. One is enough to
    // fail the selection, and then nothing is transferred.
    bool ok = true;
    for (const std::string& name : names) {
        const std::optional<int> index = FindEntry(request.listing, name);
        if (!index) {
            std::fprintf(stderr, "%s: no such file on the panel.\n", TerminalText(name).c_str());
            ok = false;
        } else if (request.listing.GetAt(*index).IsDirectory()) {
            std::fprintf(stderr, "%s: a folder or an empty file; there is nothing to copy.\n",
                         TerminalText(name).c_str());
            ok = false;
        } else {
            selected.insert(*index);
        }
    }
    request.selected.assign(selected.begin(), selected.end());
    return ok;
}

// Get and move differ only in the transfer method called at the end. The names are resolved before
// the host and the transfer exist, so a wrong name ends the run before any file is touched.
int RunTransfer(const Target& target, std::span<const std::string> args, bool move)
{
    GetOptions options;
    if (!ParseOptions(args, options)) return kExitUsage;
    TRANSFER_REQUEST request;
    request.strIpText = target.ip;
    request.nPort = target.port;
    request.rootFolder = options.to;
    request.bAutoCreateLocalFolder = options.autoFolders;
    request.bAutoAddCSVExt = options.addCsvExt;
    if (!SelectNamedFiles(target, options.names, request)) return kExitFailed;

    // The order of these objects matters: the transfer refers to the host and must be destroyed
    // before it, which declaring it later ensures.
    ConsoleHost host(options.onConflict, options.quiet);
    CFileTransfer transfer(host);
    host.Attach(transfer);
    const StopSignals signals;
    const bool ok = move ? transfer.MoveSelectedFiles(request) : transfer.TransferSelectedFiles(request);
    return ok ? kExitOk : kExitFailed;
}

}  // namespace

int RunGet(const Target& target, std::span<const std::string> args)
{
    return RunTransfer(target, args, false);
}

int RunMove(const Target& target, std::span<const std::string> args)
{
    return RunTransfer(target, args, true);
}

}  // namespace qorfm
