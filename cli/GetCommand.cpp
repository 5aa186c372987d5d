// qorfm get and move: the program's Copy and Move run on named files of the panel.

#include "card/CardFileAccess.h"
#include "cli/Command.h"
#include "cli/Panel.h"
#include "cli/StopSignals.h"
#include "cli/TerminalText.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferProgress.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <set>
#include <unistd.h>

namespace qorfm {

namespace {

enum class OnConflict { Skip, Overwrite };

struct GetOptions {
    std::filesystem::path to = ".";
    bool autoFolders = false;
    bool addCsvExt = false;
    OnConflict onConflict = OnConflict::Skip;
    std::vector<std::string> names;
};

bool ParseOptions(std::span<const std::string> args, GetOptions& options)
{
    std::size_t i = 0;
    for (; i < args.size() && args[i].starts_with("--"); ++i) {
        const std::string& a = args[i];
        if (a == "--") {
            ++i;
            break;
        }
        if (a == "--auto-folders") {
            options.autoFolders = true;
        } else if (a == "--add-csv-ext") {
            options.addCsvExt = true;
        } else if (a == "--to" && i + 1 < args.size()) {
            options.to = args[++i];
        } else if (a == "--on-conflict" && i + 1 < args.size() &&
                   (args[i + 1] == "skip" || args[i + 1] == "overwrite")) {
            options.onConflict = args[++i] == "skip" ? OnConflict::Skip : OnConflict::Overwrite;
        } else {
            return false;
        }
    }
    options.names.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    return !options.names.empty();
}

// The run's window on a terminal: messages on stderr, progress there only when it is a
// terminal, and the conflict rule of the command line in place of the dialog.
class ConsoleHost final : public ITransferHost {
public:
    explicit ConsoleHost(OnConflict onConflict) : m_onConflict(onConflict), m_progress(::isatty(STDERR_FILENO) == 1)
    {
    }
    ~ConsoleHost() override { EndLine(); }
    ConsoleHost(const ConsoleHost&) = delete;
    ConsoleHost& operator=(const ConsoleHost&) = delete;

    void Attach(CFileTransfer& transfer) { m_pTransfer = &transfer; }

    void SetCurrentFileText(const std::string& text) override
    {
        m_strFile = text;
        m_nShownPercent = -1;
    }
    void ShowTransferProgress(std::int64_t bytes, std::int64_t size) override
    {
        if (StopSignals::Requested() && m_pTransfer) m_pTransfer->RequestCancel();
        if (!m_progress) return;
        const int percent = TransferPercent(bytes, size);
        if (percent == m_nShownPercent) return;
        std::fprintf(stderr, "\r%s %3d%%  %s", TerminalText(m_strFile).c_str(), percent,
                     BytesTransferredText(bytes).c_str());
        std::fflush(stderr);
        m_nShownPercent = percent;
        m_bLineOpen = true;
    }
    bool AskYesNo(const std::string& question) override
    {
        // Only the automatic folders ask: a script cannot answer, and the root folder is
        // where the file would go without them.
        EndLine();
        std::fprintf(stderr, "%s\nYes: copying it to the root folder.\n",
                     TerminalText(question, LineBreaks::Keep).c_str());
        return true;
    }
    void ShowMessage(const std::string& text, MessageIcon) override
    {
        EndLine();
        std::fprintf(stderr, "%s\n", TerminalText(text, LineBreaks::Keep).c_str());
    }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) override
    {
        if (m_onConflict == OnConflict::Overwrite) {
            data.m_nAction = ACTION_OVERWRITE;
            data.m_bApplyToNext = true;
            return true;
        }
        EndLine();
        std::fprintf(stderr, "%s exists; %s skipped.\n", TerminalText(data.m_strTarget.string()).c_str(),
                     TerminalText(data.m_strFileName).c_str());
        data.m_nAction = ACTION_SKIP;
        data.m_bApplyToNext = false;
        return true;
    }

private:
    void EndLine()
    {
        if (m_bLineOpen) std::fputc('\n', stderr);
        m_bLineOpen = false;
    }

    OnConflict m_onConflict;
    bool m_progress;
    CFileTransfer* m_pTransfer = nullptr;
    std::string m_strFile;
    int m_nShownPercent = -1;
    bool m_bLineOpen = false;
};

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The entry of `name`: spelled exactly, or else the only one that differs in letter case.
std::optional<int> FindEntry(const CDirData& listing, std::string_view name)
{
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
    CCommInterface comm(target.ip, target.port);
    if (!IdentifyPanel(comm)) return false;
    CCardFileAccess card(&comm);
    const bool listed =
        UsesFileCommands() ? card.ListFiles(request.listing, "*.*") : card.ListFilesByPacket(request.listing, "*.*");
    if (!listed) {
        PrintFailure(comm, card);
        return false;
    }
    std::set<int> selected;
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

    ConsoleHost host(options.onConflict);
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
