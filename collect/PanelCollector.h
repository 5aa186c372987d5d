#pragma once
// Collecting from one panel: identify it, list its card through a pattern, and bring every
// listed file that this computer does not hold complete yet through the transfer run into
// the panel's folder; with Move, then delete from the panel exactly the files whose copy is
// complete. The panel's identity answer stays with the collector, so that panels collected
// at the same time never share one.

#include "panels/NameIpRec.h"
#include "transfer/FileTransfer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class IUdpSockets;

struct COLLECT_OPTIONS {
    std::filesystem::path to;       // every panel gets a folder in it
    std::string pattern = "*.CSV";  // sent to the panel as it stands
    bool bAutoCreateLocalFolder = false;
    bool bAutoAddCSVExt = false;
    bool bMove = false;
    int nJobs = 4;  // panels collected at the same time
    // How long one panel may take; then it is reported as failed. Zero: no bound.
    std::chrono::milliseconds panelTimeout = std::chrono::minutes(120);
};

enum class FileOutcome { Fetched, Skipped, Failed, Cancelled };
enum class PanelResult { Ok, Failed, Cancelled };

struct COLLECTED_FILE {
    std::string name;
    FileOutcome outcome = FileOutcome::Failed;
    std::int64_t size = 0;   // as listed
    std::int64_t bytes = 0;  // received in this run
    // Fetched in this run with as many bytes as listed, and its bytes in place here: the only
    // files Move may delete. A file skipped because a copy has its size never is.
    bool complete = false;
    bool refused = false;  // left on the panel by a rule of the collection, never asked for
    bool deleted = false;
    bool deleteFailed = false;
    std::string reason;  // why it failed, was skipped, was cancelled or stayed on the panel
};

struct PANEL_COLLECTION {
    CNameIpRec panel;
    std::filesystem::path folder;
    PanelResult result = PanelResult::Cancelled;  // a panel that was never started stays cancelled
    std::string reason;                           // the first thing that went wrong
    std::vector<std::string> messages;            // everything the panel's runs said, in order
    std::vector<COLLECTED_FILE> files;            // the listed files, in list order
    std::int64_t bytes = 0;
    double seconds = 0;

    int Count(FileOutcome outcome) const;
    // Files that could not be fetched, or whose delete on the panel failed.
    int Failed() const;
    int Deleted() const;
};

struct FILE_PROGRESS {
    int nFile = 0;  // 1-based among the panel's listed files
    int nFiles = 0;
    std::string name;
    std::int64_t bytes = 0;
    std::int64_t size = 0;
};

// A panel's message tells of something that went wrong, or is a note on what was done
// (a file that went to the root folder or was kept under a name of its own).
enum class PanelMessageKind { Error, Note };

// Hears what the collectors do. Called on the collectors' threads, several at once:
// implementations guard their own state. `slot` is the job, 0 to jobs - 1.
class ICollectObserver {
public:
    virtual ~ICollectObserver() = default;
    virtual void PanelStarted(int slot, const PANEL_COLLECTION& collection) = 0;
    virtual void FileProgress(int slot, const PANEL_COLLECTION& collection, const FILE_PROGRESS& progress) = 0;
    // A file whose progress was shown has its outcome: fetched, skipped, failed or cancelled.
    virtual void FileFinished(int slot, const PANEL_COLLECTION& collection, const COLLECTED_FILE& file) = 0;
    virtual void PanelMessage(const PANEL_COLLECTION& collection, const std::string& text,
                              PanelMessageKind kind) = 0;
    virtual void PanelFinished(int slot, const PANEL_COLLECTION& collection) = 0;
};

class CPanelCollector {
public:
    // `stop` ends the work after the current block; `makeChannel` and `sockets` reach the
    // panel (tests give them shorter waits).
    CPanelCollector(const COLLECT_OPTIONS& options, const std::atomic<bool>& stop, ICollectObserver& observer,
                    int slot, CFileTransfer::ChannelFactory makeChannel, IUdpSockets& sockets);

    // Fills the collection of collection.panel into collection.folder, which it creates once
    // the panel has answered.
    void Collect(PANEL_COLLECTION& collection);

private:
    class Host;

    bool Identify(PANEL_COLLECTION& collection, DEVICE_INFO& identity);
    bool MakeFolder(PANEL_COLLECTION& collection);
    bool List(PANEL_COLLECTION& collection, const DEVICE_INFO& identity, CDirData& listing);
    void CollectFile(PANEL_COLLECTION& collection, const DEVICE_INFO& identity, const DIR_DATA& entry, int nFile,
                     int nFiles);
    // A fetched copy that had to go beside an older copy of the same name: one of the two goes
    // when they hold the same or the new one continues the old; otherwise both stay.
    void Reconcile(PANEL_COLLECTION& collection, COLLECTED_FILE& file, const std::filesystem::path& older,
                   const std::filesystem::path& fetched);
    bool PastDeadline() const;
    bool StillAnswers(PANEL_COLLECTION& collection);
    void DeleteCompleteFiles(PANEL_COLLECTION& collection, const DEVICE_INFO& identity);
    void Fail(PANEL_COLLECTION& collection, const std::string& reason);
    void Say(PANEL_COLLECTION& collection, const std::string& text,
             PanelMessageKind kind = PanelMessageKind::Error);

    const COLLECT_OPTIONS& m_options;
    const std::atomic<bool>& m_stop;
    ICollectObserver& m_observer;
    int m_nSlot;
    CFileTransfer::ChannelFactory m_makeChannel;
    IUdpSockets& m_sockets;
    std::chrono::steady_clock::time_point m_deadline;
    // The targets of the panel's listed files, and what this collection wrote beside them:
    // no name of its own for a second copy may be one of them.
    std::vector<std::filesystem::path> m_targets;
};
