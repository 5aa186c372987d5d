/*
 * Collects one panel at a time: identify it, list its card, make the local folder, fetch file by
 * file, and with the move option delete what arrived complete. Each stage opens a channel of its
 * own and closes it before the next, so a panel sees one at a time. Every file gets its own
 * transfer run, whose questions Host answers by fixed rules; Host and the collector share
 * m_targets, the local paths already spoken for. Results gather in the PANEL_COLLECTION, where Say
 * adds messages and Fail sets the result, in that order when the reason is the message just added.
 */
#include "collect/PanelCollector.h"

#include "card/CardFileAccess.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "transfer/LocalTarget.h"
#include "transfer/RemoteName.h"
#include "transfer/TransferTexts.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unordered_map>
#include <utility>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The listing's size text as a number ("%d" of the panel's 32-bit size).
std::int64_t SizeFromText(const std::string& text)
{
    // Text that does not start with a number gives 0, so an empty size counts as an empty file.
    return std::strtoll(text.c_str(), nullptr, 10);
}

std::string JoinLines(const std::vector<std::string>& texts)
{
    std::string joined;
    for (const std::string& text : texts) {
        // Empty texts are left out so that no blank lines appear; if all are empty the result is
        // empty, and CollectFile then puts "Not copied." in its place.
        if (text.empty()) continue;
        if (!joined.empty()) joined += '\n';
        joined += text;
    }
    return joined;
}

std::unique_ptr<CCommInterface> DefaultChannel(const std::string& ipText, std::int32_t port)
{
    return std::make_unique<CCommInterface>(ipText, port);
}

bool ListWith(CCardFileAccess& card, const DEVICE_INFO& identity, CDirData& listing, const std::string& pattern)
{
    // The two kinds of panel take different commands for the same listing. Deleting makes the same
    // choice from the same identity, so both must change together.
    return UsesFileCommands(identity) ? card.ListFiles(listing, pattern) : card.ListFilesByPacket(listing, pattern);
}

}  // namespace

int PANEL_COLLECTION::Count(FileOutcome outcome) const
{
    return static_cast<int>(
        std::count_if(files.begin(), files.end(), [outcome](const COLLECTED_FILE& f) { return f.outcome == outcome; }));
}

int PANEL_COLLECTION::Failed() const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(), [](const COLLECTED_FILE& f) {
        // A file whose delete failed keeps the outcome Fetched, so Count(Failed) alone would miss
        // it. The "or" counts a file once.
        return f.outcome == FileOutcome::Failed || f.deleteFailed;
    }));
}

int PANEL_COLLECTION::Deleted() const
{
    return static_cast<int>(std::count_if(files.begin(), files.end(), [](const COLLECTED_FILE& f) { return f.deleted; }));
}

// The transfer run's window for one file. There is no one to ask: the answers are the
// collection's rules.
class CPanelCollector::Host final : public ITransferHost {
public:
    Host(CPanelCollector& owner, PANEL_COLLECTION& collection, FILE_PROGRESS progress)
        : m_owner(owner), m_collection(collection), m_progress(std::move(progress))
    {
    }

    // Host and transfer need each other: the transfer takes the host in its constructor, so the
    // host learns of the transfer afterwards. This must come before the run starts, because
    // without the pointer neither stop nor deadline can end a file.
    void Attach(CFileTransfer& transfer) { m_pTransfer = &transfer; }

    void ShowTransferProgress(std::int64_t bytes, std::int64_t) override
    {
        // The second argument is ignored: the size shown stays the one from the listing, which
        // ShowDuplicateFileDialog also compares with.
        m_progress.bytes = bytes;
        // This is where a running file notices the stop flag or the deadline, so the delay is the
        // time between two progress calls. m_bCancelled lets CollectFile tell this end from a
        // failure of the transfer.
        if (m_pTransfer != nullptr && (m_owner.m_stop.load() || m_owner.PastDeadline())) {
            m_pTransfer->RequestCancel();
            m_bCancelled = true;
        }
        m_owner.m_observer.FileProgress(m_owner.m_nSlot, m_collection, m_progress);
    }
    bool AskYesNo(const std::string& question) override
    {
        // Only the automatic folders ask; without them the file goes to the panel's folder.
        m_owner.Say(m_collection, question + "\nYes: copying it to the root folder.", PanelMessageKind::Note);
        return true;
    }
    void ShowMessage(const std::string& text, MessageIcon icon) override
    {
        // Kept here as well as in the collection, because CollectFile joins the messages of this
        // one file into its reason.
        m_messages.push_back(text);
        m_owner.Say(m_collection, text, icon == MessageIcon::Error ? PanelMessageKind::Error : PanelMessageKind::Note);
    }
    bool ShowDuplicateFileDialog(DUPLICATE_FILE_DATA& data) override
    {
        // Without Move, a copy from an earlier collection that has the listed size counts as
        // collected. Otherwise the file is fetched beside the copy under a name of its own
        // and compared with it once whole: nothing here is replaced by something else.
        std::error_code ec;
        // symlink_status looks at the link itself, so a link is not regular and its target's size
        // is not used to skip the file.
        const bool regular = fs::is_regular_file(fs::symlink_status(data.m_strTarget, ec));
        const auto size = regular ? fs::file_size(data.m_strTarget, ec) : 0;
        // Equal size is enough to save a fetch, but not to delete the panel's file afterwards;
        // with bMove the file is fetched and its contents compared in Reconcile.
        if (!m_owner.m_options.bMove && regular && !ec && static_cast<std::int64_t>(size) == m_progress.size) {
            m_bSkippedBySize = true;
            data.m_nAction = ACTION_SKIP;
            data.m_bApplyToNext = false;
            return true;
        }
        // A name is also taken when a file of this panel that has not been copied yet will go
        // there; looking at the disk alone would miss that.
        const fs::path beside = NameOfItsOwn(data.m_strTarget, [this](const fs::path& path) {
            return std::find(m_owner.m_targets.begin(), m_owner.m_targets.end(), path.lexically_normal()) !=
                   m_owner.m_targets.end();
        });
        // With no free name the dialog is answered with false. m_bCancelled stays as it was, so
        // this alone does not make the file count as cancelled.
        if (beside.empty()) return false;
        m_older = data.m_strTarget;
        m_beside = beside;
        // Appended behind the entries' own targets, so index k in m_targets still belongs to entry
        // k in Collect.
        m_owner.m_targets.push_back(beside.lexically_normal());
        data.m_nAction = ACTION_RENAME;
        data.m_strFileName = beside.filename().string();
        data.m_bApplyToNext = false;
        return true;
    }

    std::int64_t Bytes() const { return m_progress.bytes; }
    bool SkippedBySize() const { return m_bSkippedBySize; }
    bool Cancelled() const { return m_bCancelled; }
    // Where the file went beside an older copy, and that copy; empty when it went to its target.
    const fs::path& Beside() const { return m_beside; }
    const fs::path& Older() const { return m_older; }
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    CPanelCollector& m_owner;
    PANEL_COLLECTION& m_collection;
    FILE_PROGRESS m_progress;
    CFileTransfer* m_pTransfer = nullptr;
    bool m_bSkippedBySize = false;
    bool m_bCancelled = false;
    fs::path m_older;
    fs::path m_beside;
    std::vector<std::string> m_messages;
};

CPanelCollector::CPanelCollector(const COLLECT_OPTIONS& options, const std::atomic<bool>& stop,
                                 ICollectObserver& observer, int slot, CFileTransfer::ChannelFactory makeChannel,
                                 IUdpSockets& sockets)
    : m_options(options),
      m_stop(stop),
      m_observer(observer),
      m_nSlot(slot),
      m_makeChannel(makeChannel ? std::move(makeChannel) : DefaultChannel),
      m_sockets(sockets)
{
}

bool CPanelCollector::PastDeadline() const
{
    // With a time-out of 0, m_deadline equals the start time and would be past at once; the first
    // test makes 0 mean no bound.
    return m_options.panelTimeout.count() > 0 && Clock::now() >= m_deadline;
}

void CPanelCollector::Collect(PANEL_COLLECTION& collection)
{
    const Clock::time_point start = Clock::now();
    // Set anew for each panel, since one collector serves several in turn. The bound covers
    // identifying and listing too, though it is first checked when the files start.
    m_deadline = start + m_options.panelTimeout;
    // Success is assumed here and taken back by Fail or by a stop. A panel for which Collect is
    // not called keeps the result it came with, which CCollection::Run relies on to find those not
    // started.
    collection.result = PanelResult::Ok;
    m_observer.PanelStarted(m_nSlot, collection);

    // Move deletes at this address: one that the panel list does not give as it stands is
    // never contacted.
    const CNameIpRec& panel = collection.panel;
    // The text must equal the address as GetIpText writes it, so a text that was read as some
    // other address is refused. An empty text passes, as there is nothing to compare.
    if (!panel.m_strAddressText.empty() && panel.m_strAddressText != panel.GetIpText()) {
        Say(collection, "The panel list gives the address " + panel.m_strAddressText +
                            ", which is no IPv4 address as it stands; the panel was not contacted.");
        Fail(collection, collection.messages.back());
        collection.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        m_observer.PanelFinished(m_nSlot, collection);
        return;
    }

    DEVICE_INFO identity;
    CDirData listing;
    bool timedOut = false;
    // The order matters: listing needs the identity to choose its commands, and the folder comes
    // last so that a panel that cannot be listed leaves no empty folder. Each step reports its own
    // failure, so there is no else branch.
    if (Identify(collection, identity) && List(collection, identity, listing) && MakeFolder(collection)) {
        std::vector<DIR_DATA> entries;
        for (int i = 0; i < listing.GetCount(); ++i)
            if (!listing.GetAt(i).IsDirectory()) entries.push_back(listing.GetAt(i));
        m_targets.clear();
        // All targets are worked out before the first copy, so that both the check for equal
        // targets and the choice of a free name know the whole plan. The entry for index k sits at
        // index k in both vectors.
        for (const DIR_DATA& entry : entries)
            m_targets.push_back(
                LocalTargetOf(entry, collection.folder, m_options.bAutoCreateLocalFolder, m_options.bAutoAddCSVExt)
                    .lexically_normal());

        const int n = static_cast<int>(entries.size());
        bool lost = false;
        for (int k = 0; k < n && !m_stop.load(); ++k) {
            if (PastDeadline()) {
                timedOut = true;
                break;
            }
            // The search finds k itself at the latest, so first lies before k only when an earlier
            // entry has the same target. With bAutoAddCSVExt, LOG and then LOG.CSV both lead to
            // LOG.CSV: for k = 1 the search stops at 0, and LOG.CSV is refused.
            const auto first = std::find(m_targets.begin(), m_targets.end(), m_targets[static_cast<std::size_t>(k)]);
            if (first - m_targets.begin() < k) {
                // A second panel file whose copy would be the first's: kept on the panel, so that
                // neither copy replaces the other and Move never deletes what it did not keep.
                COLLECTED_FILE file;
                file.name = entries[static_cast<std::size_t>(k)].m_strName;
                file.size = SizeFromText(entries[static_cast<std::size_t>(k)].m_strSize);
                file.refused = true;
                file.reason = "Its copy would be " + m_targets[static_cast<std::size_t>(k)].string() + ", as the copy of " +
                              entries[static_cast<std::size_t>(first - m_targets.begin())].m_strName +
                              " is; it is left on the panel.";
                Say(collection, file.name + ": " + file.reason);
                collection.files.push_back(std::move(file));
            } else {
                CollectFile(collection, identity, entries[static_cast<std::size_t>(k)], k + 1, n);
            }
            // Both branches above add exactly one entry, also for a refused name, so back() is the
            // file of this round.
            const COLLECTED_FILE& file = collection.files.back();
            if (file.outcome == FileOutcome::Cancelled) {
                // A file is cancelled for one of two reasons; if the stop flag is not set, it was
                // the deadline.
                timedOut = !m_stop.load();
                break;
            }
            if (file.outcome != FileOutcome::Failed) continue;
            Fail(collection, file.name + ": " + file.reason);
            // Go on only while the panel still answers: with a lost panel every further file
            // would wait for its time-outs.
            const int untried = n - k - 1;
            // The check costs an extra channel, so it is left out after the last file and after a
            // refused one, which failed without the panel being asked.
            if (untried > 0 && !file.refused && !StillAnswers(collection)) {
                const std::string text = "The panel stopped answering; " + std::to_string(untried) + " more file" +
                                         (untried == 1 ? " was" : "s were") + " not tried.";
                Say(collection, text);
                // Added by hand because Fail keeps the first reason and would drop this text.
                collection.reason += "\n" + text;
                lost = true;
                break;
            }
        }
        // A stop outranks both the deadline and earlier failures: the result becomes Cancelled,
        // though a reason already there stays. Deleting is reached only when the loop was neither
        // stopped, timed out nor cut short by a lost panel.
        if (m_stop.load()) {
            collection.result = PanelResult::Cancelled;
            if (collection.reason.empty()) collection.reason = "Stopped before the end.";
        } else if (timedOut) {
            // Rounded down to whole minutes: 90,000 ms reads as 1, and anything under a minute
            // gives 0 and is shown in ms instead. In the text below, the file that was cut off
            // counts as tried: cancelled at the fourth of ten, files holds four and six are
            // reported as not tried.
            const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(m_options.panelTimeout).count();
            const std::string text =
                "The panel took longer than its time bound (" +
                (minutes > 0 ? std::to_string(minutes) + " minutes"
                             : std::to_string(m_options.panelTimeout.count()) + " ms") +
                "); " + std::to_string(n - static_cast<int>(collection.files.size())) +
                " more files were not tried" + (m_options.bMove ? ", and nothing was deleted." : ".");
            Say(collection, text);
            Fail(collection, text);
        } else if (m_options.bMove && !lost) {
            // A file that failed does not hold back the others: those that are complete are still
            // deleted.
            DeleteCompleteFiles(collection, identity);
        }
    }
    collection.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    m_observer.PanelFinished(m_nSlot, collection);
}

bool CPanelCollector::MakeFolder(PANEL_COLLECTION& collection)
{
    std::error_code ec;
    fs::create_directories(collection.folder, ec);
    std::error_code probe;
    // What counts is that the folder is there afterwards, whether it was made now or before. The
    // separate probe code keeps ec intact for the message.
    if (fs::is_directory(collection.folder, probe)) return true;
    const std::string text = "Unable to create directory '" + collection.folder.string() + "'.";
    Say(collection, ec ? text + "\n" + ec.message() : text);
    Fail(collection, collection.messages.back());
    return false;
}

bool CPanelCollector::Identify(PANEL_COLLECTION& collection, DEVICE_INFO& identity)
{
    // The channel ends with this function, before List or a transfer opens the next one.
    const std::unique_ptr<CCommInterface> comm = m_makeChannel(collection.panel.GetIpText(), collection.panel.m_nPort);
    if (comm->CheckDeviceType(identity)) return true;
    const std::string text = comm->GetErrorText();
    Say(collection, text.empty() ? "The panel did not identify itself." : text);
    Fail(collection, collection.messages.back());
    return false;
}

bool CPanelCollector::List(PANEL_COLLECTION& collection, const DEVICE_INFO& identity, CDirData& listing)
{
    const std::unique_ptr<CCommInterface> comm = m_makeChannel(collection.panel.GetIpText(), collection.panel.m_nPort);
    // card works on the channel owned by comm, so comm is declared first and outlives it. The
    // error report needs both: the link's text and the card's.
    CCardFileAccess card(comm.get());
    if (ListWith(card, identity, listing, m_options.pattern)) return true;
    Say(collection, transfer_text::CardErrorReport(comm->GetErrorText(), card.GetErrorText()));
    Fail(collection, collection.messages.back());
    return false;
}

void CPanelCollector::CollectFile(PANEL_COLLECTION& collection, const DEVICE_INFO& identity, const DIR_DATA& entry,
                                  int nFile, int nFiles)
{
    COLLECTED_FILE file;
    file.name = entry.m_strName;
    file.size = SizeFromText(entry.m_strSize);
    // The run refuses such a name too; it is checked here so that the reason is plain.
    if (!IsPlainFileName(file.name)) {
        // refused tells Collect that the panel is not to blame, so it goes on without checking
        // whether the panel still answers.
        file.refused = true;
        file.reason = "Not a plain file name; it is left on the panel.";
        Say(collection, file.name + ": " + file.reason);
        collection.files.push_back(std::move(file));
        return;
    }

    // Shown before the run so that the observer has a line for the file, at 0 bytes, while the
    // transfer is still opening.
    FILE_PROGRESS progress{nFile, nFiles, file.name, 0, file.size};
    m_observer.FileProgress(m_nSlot, collection, progress);
    Host host(*this, collection, progress);
    CFileTransfer transfer(host, m_makeChannel, m_sockets);
    host.Attach(transfer);

    // One run per file, so that a file that fails does not end the collection of the others.
    TRANSFER_REQUEST request;
    request.strIpText = collection.panel.GetIpText();
    request.nPort = collection.panel.m_nPort;
    // The listing given to the run holds this entry alone, hence the selected index 0. The full
    // listing stays in Collect.
    request.listing.Add(entry);
    request.selected = {0};
    request.rootFolder = collection.folder;
    request.bAutoCreateLocalFolder = m_options.bAutoCreateLocalFolder;
    request.bAutoAddCSVExt = m_options.bAutoAddCSVExt;
    request.identity = identity;
    const bool ok = transfer.TransferSelectedFiles(request);

    // Success of the run alone does not say that a file arrived, as a skipped file also ends well.
    // Skipping is therefore tested first, then that one name was copied; everything else counts as
    // failed or cancelled.
    if (ok && host.SkippedBySize()) {
        file.outcome = FileOutcome::Skipped;
        file.reason = "A copy of the listed size is here already; it was not fetched again.";
    } else if (ok && transfer.GetCopiedNames().size() == 1) {
        file.outcome = FileOutcome::Fetched;
        file.bytes = host.Bytes();
        collection.bytes += file.bytes;
        // A log that grew after the listing arrives whole as the open saw it, but it is not
        // the file that was listed: Move leaves it on the panel.
        file.complete = file.bytes == file.size;
        if (!file.complete)
            file.reason = "Received " + std::to_string(file.bytes) + " bytes of the " + std::to_string(file.size) +
                          " listed.";
        // Called after the size check because Reconcile fills in a reason only where none is set,
        // so a note about a differing size is kept.
        if (!host.Beside().empty()) Reconcile(collection, file, host.Older(), host.Beside());
    } else {
        file.outcome = host.Cancelled() ? FileOutcome::Cancelled : FileOutcome::Failed;
        file.reason = JoinLines(host.Messages());
        if (file.reason.empty()) file.reason = "Not copied.";
    }
    collection.files.push_back(std::move(file));
    // file was moved from in the line above; the entry now lives in the collection.
    m_observer.FileFinished(m_nSlot, collection, collection.files.back());
}

namespace {

// Whether `older` holds the first bytes of `newer` (all of them when `whole`), read side by side.
bool StartsTheSame(const fs::path& older, const fs::path& newer, bool whole)
{
    std::ifstream a(older, std::ios::binary);
    std::ifstream b(newer, std::ios::binary);
    // A file that cannot be opened counts as different, so doubt leads to keeping both copies.
    if (!a || !b) return false;
    std::array<char, 64 * 1024> x{};
    std::array<char, 64 * 1024> y{};
    for (;;) {
        a.read(x.data(), x.size());
        const std::streamsize n = a.gcount();
        // Asks for as many bytes as the older file gave, so a newer file that is shorter shows in
        // gcount. An older file of 100,000 bytes takes two rounds, 65,536 and 34,464; an empty one
        // matches the start of anything.
        b.read(y.data(), n);
        if (b.gcount() != n || !std::equal(x.begin(), x.begin() + n, y.begin())) return false;
        if (n < static_cast<std::streamsize>(x.size())) break;
    }
    // A short read can mean the end or an error. Only a true end lets the older file count as
    // compared in full.
    if (!a.eof() || a.bad()) return false;
    if (!whole) return true;
    // peek sets eof only when nothing follows, which is what makes the two files equal and not
    // just alike at the start.
    b.peek();
    return b.eof();
}

}  // namespace

void CPanelCollector::Reconcile(PANEL_COLLECTION& collection, COLLECTED_FILE& file, const fs::path& older,
                                const fs::path& fetched)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(older, ec);
    // Equal contents: the new copy goes and the old one keeps its name. file.complete is not
    // touched, so Move may still delete the panel's file, whose contents are here.
    if (fs::is_regular_file(status) && StartsTheSame(older, fetched, true)) {
        fs::remove(fetched, ec);
        if (file.reason.empty()) file.reason = "The same as the copy here, which stays.";
        return;
    }
    // A log that grew replaces its older copy; so does a link, which is never followed.
    if (fs::is_symlink(status) || (fs::is_regular_file(status) && StartsTheSame(older, fetched, false))) {
        // The rename puts the new file in the older one's place in one step. If it fails, the code
        // falls through and both files stay under their own names.
        fs::rename(fetched, older, ec);
        if (!ec) return;
    }
    const std::string text = "It differs from the copy " + older.filename().string() +
                             " here, which stays; it was kept as " + fetched.filename().string() + ".";
    Say(collection, file.name + ": " + text, PanelMessageKind::Note);
    if (file.reason.empty()) file.reason = text;
}

bool CPanelCollector::StillAnswers(PANEL_COLLECTION& collection)
{
    const std::unique_ptr<CCommInterface> comm = m_makeChannel(collection.panel.GetIpText(), collection.panel.m_nPort);
    DEVICE_INFO identity;
    // Identifying is used as the test for a live panel. A failure is only reported as a message
    // here, since Collect has already set the result and decides what follows.
    if (comm->CheckDeviceType(identity)) return true;
    const std::string text = comm->GetErrorText();
    Say(collection, text.empty() ? "The panel did not identify itself." : text);
    return false;
}

void CPanelCollector::DeleteCompleteFiles(PANEL_COLLECTION& collection, const DEVICE_INFO& identity)
{
    // With nothing complete the panel is not contacted again.
    if (std::none_of(collection.files.begin(), collection.files.end(),
                     [](const COLLECTED_FILE& f) { return f.complete; }))
        return;
    const std::unique_ptr<CCommInterface> comm = m_makeChannel(collection.panel.GetIpText(), collection.panel.m_nPort);

    // The card as it is now: a file that changed since it was copied stays on the panel.
    CDirData listing;
    {
        CCardFileAccess card(comm.get());
        // Without a fresh listing there is no way to tell whether a file has changed, so nothing
        // is deleted and the panel fails.
        if (!ListWith(card, identity, listing, m_options.pattern)) {
            Say(collection, transfer_text::CardErrorReport(comm->GetErrorText(), card.GetErrorText()) +
                                "\nNothing was deleted from the panel.");
            Fail(collection, collection.messages.back());
            return;
        }
    }
    std::unordered_map<std::string, std::int64_t> sizeNow;
    for (int i = 0; i < listing.GetCount(); ++i) {
        const DIR_DATA entry = listing.GetAt(i);
        // emplace keeps the first entry when a name is listed twice.
        sizeNow.emplace(entry.m_strName, SizeFromText(entry.m_strSize));
    }

    for (COLLECTED_FILE& file : collection.files) {
        // Skipped, refused and partly matching files are not complete and stay on the panel. The
        // stop flag is looked at before each delete, so a stop takes effect between two files.
        if (!file.complete || m_stop.load()) continue;
        const auto now = sizeNow.find(file.name);
        // A file that is gone from the card needs no delete; it is not counted as deleted, nor as
        // failed.
        if (now == sizeNow.end()) continue;
        // The size is the only thing compared: a log listed and copied at 4,096 bytes that now has
        // 4,200 holds records the copy lacks.
        if (now->second != file.size) {
            file.reason = "Changed on the panel after it was listed; it is left there.";
            Say(collection, file.name + ": " + file.reason, PanelMessageKind::Note);
            continue;
        }
        CCardFileAccess card(comm.get());
        file.deleted = UsesFileCommands(identity) ? card.DeleteFile(file.name) : card.DeleteFileByPacket(file.name);
        if (!file.deleted) {
            // The outcome stays Fetched, as the copy is good; this flag is what makes Failed()
            // count the file.
            file.deleteFailed = true;
            // As the window's delete does, the first failure ends the deleting: the files
            // left are deleted by the next collection, which finds their copies complete.
            file.reason = transfer_text::CardErrorReport(comm->GetErrorText(), card.GetErrorText());
            Say(collection, file.reason);
            Fail(collection, file.name + ": " + file.reason);
            return;
        }
    }
}

void CPanelCollector::Fail(PANEL_COLLECTION& collection, const std::string& reason)
{
    collection.result = PanelResult::Failed;
    // The first reason is kept as the one that explains the rest; later ones can still be read in
    // messages.
    if (collection.reason.empty()) collection.reason = reason;
}

void CPanelCollector::Say(PANEL_COLLECTION& collection, const std::string& text, PanelMessageKind kind)
{
    // Stored before the observer is told, so callers can pass messages.back() to Fail right after
    // this call.
    collection.messages.push_back(text);
    m_observer.PanelMessage(collection, text, kind);
}
