// Collections against emulated panels in-process: panels of both fetch paths at the same
// time, Move's check of the card just before it deletes, what Move may delete when a copy
// is here already or two files would land on one, and a panel's time bound.

#include "collect/Collection.h"
#include "dorrel/Ipv4Address.h"
#include "tests/transfer/TransferFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

namespace fs = std::filesystem;
using qortest::Content;
using qortest::ReadText;
using qortest::TempFolder;
using qortest::WriteText;

// An emulated panel on an address of its own; a panel without file access commands also
// serves its card by TFTP on port 69 of that address.
class EmulatedPanel {
public:
    EmulatedPanel(const fs::path& card, std::uint8_t type, const std::string& address) : m_card(card)
    {
        fs::create_directories(card);
        qorsim::PanelIdentity identity;
        identity.type = type;
        m_folder = std::make_unique<qorsim::CardFolder>(card);
        m_server = std::make_unique<dorrel::PanelServer>(qorsim::MakeCardHandlerFactory(*m_folder, identity, {}));
        std::string error;
        if (!m_server->Start(address, 0, error)) throw std::runtime_error(error);
        if (type != 186) {
            m_tftp = std::make_unique<qorsim::TftpServer>(card);
            if (!m_tftp->Start(address, 69, error)) throw std::runtime_error(error);
        }
        m_record = CNameIpRec("", {}, m_server->GetPort());
        const std::uint32_t ip = dorrel::ParseIpv4Address(address).value();
        m_record.m_ipAddress = {static_cast<std::uint8_t>(ip >> 24), static_cast<std::uint8_t>(ip >> 16),
                                static_cast<std::uint8_t>(ip >> 8), static_cast<std::uint8_t>(ip)};
    }
    ~EmulatedPanel()
    {
        if (m_tftp) m_tftp->Stop();
        m_server->Stop();
    }

    CNameIpRec Record(const std::string& name) const
    {
        CNameIpRec record = m_record;
        record.m_strName = name;
        return record;
    }
    void Put(const std::string& name, std::string_view content) const { WriteText(m_card / name, content); }
    bool Has(const std::string& name) const { return fs::exists(m_card / name); }
    unsigned TftpRequests() const { return m_tftp ? m_tftp->GetRequestCount() : 0; }

private:
    fs::path m_card;
    std::unique_ptr<qorsim::CardFolder> m_folder;
    std::unique_ptr<dorrel::PanelServer> m_server;
    std::unique_ptr<qorsim::TftpServer> m_tftp;
    CNameIpRec m_record;
};

// Records the messages (notes marked as such) and the files whose progress ended, as "panel:
// name outcome bytes"; `onProgress` runs on a collector's thread after every block.
class RecordingObserver final : public ICollectObserver {
public:
    void PanelStarted(int, const PANEL_COLLECTION&) override {}
    void FileProgress(int, const PANEL_COLLECTION&, const FILE_PROGRESS& progress) override
    {
        if (onProgress) onProgress(progress);
    }
    void FileFinished(int, const PANEL_COLLECTION& collection, const COLLECTED_FILE& file) override
    {
        static constexpr const char* kOutcomes[] = {"fetched", "skipped", "failed", "cancelled"};
        const std::lock_guard lock(m_mutex);
        finished.push_back(collection.panel.m_strName + ": " + file.name + " " +
                           kOutcomes[static_cast<int>(file.outcome)] + " " + std::to_string(file.bytes));
    }
    void PanelMessage(const PANEL_COLLECTION& collection, const std::string& text, PanelMessageKind kind) override
    {
        const std::lock_guard lock(m_mutex);
        messages.push_back(collection.panel.m_strName + ": " + (kind == PanelMessageKind::Note ? "(note) " : "") + text);
    }
    void PanelFinished(int, const PANEL_COLLECTION&) override {}

    std::function<void(const FILE_PROGRESS&)> onProgress;
    std::vector<std::string> messages;
    std::vector<std::string> finished;

private:
    std::mutex m_mutex;
};

TEST(Collection, PanelsOfBothFetchPathsAtOnceEachAnswerForThemselves)
{
    TempFolder folder;
    const EmulatedPanel cardReads(folder.Path() / "card186", 186, "127.0.0.1");
    const EmulatedPanel tftp(folder.Path() / "card162", 162, "127.0.69.240");
    cardReads.Put("A1.CSV", Content(40000, 1));
    cardReads.Put("A2.CSV", Content(700, 2));
    tftp.Put("B1.CSV", Content(30000, 3));
    tftp.Put("B2.CSV", Content(1500, 4));
    // The window's block, which a collection must neither read nor change.
    GetDeviceInfo().bytes.fill(0);
    GetDeviceInfo().bytes[0] = 80;
    const DEVICE_INFO before = GetDeviceInfo();

    COLLECT_OPTIONS options;
    options.to = folder.Path() / "to";
    options.nJobs = 2;
    RecordingObserver observer;
    const std::atomic<bool> stop{false};
    CCollection collection(options, observer, stop);
    const std::vector<CNameIpRec> panels = {cardReads.Record("Reads"), tftp.Record("Tftp")};
    const std::vector<PANEL_COLLECTION> results = collection.Run(panels);

    ASSERT_EQ(results.size(), 2u);
    for (const PANEL_COLLECTION& r : results) {
        EXPECT_EQ(r.result, PanelResult::Ok) << r.reason;
        EXPECT_EQ(r.Count(FileOutcome::Fetched), 2) << r.panel.m_strName;
    }
    EXPECT_EQ(results[0].bytes, 40700);
    EXPECT_EQ(results[1].bytes, 31500);
    EXPECT_EQ(ReadText(options.to / "Reads" / "A1.CSV"), Content(40000, 1));
    EXPECT_EQ(ReadText(options.to / "Reads" / "A2.CSV"), Content(700, 2));
    EXPECT_EQ(ReadText(options.to / "Tftp" / "B1.CSV"), Content(30000, 3));
    EXPECT_EQ(ReadText(options.to / "Tftp" / "B2.CSV"), Content(1500, 4));
    EXPECT_EQ(tftp.TftpRequests(), 2u);
    EXPECT_EQ(GetDeviceInfo().bytes, before.bytes);
    EXPECT_TRUE(observer.messages.empty()) << observer.messages.front();
    std::sort(observer.finished.begin(), observer.finished.end());
    EXPECT_EQ(observer.finished, (std::vector<std::string>{"Reads: A1.CSV fetched 40000", "Reads: A2.CSV fetched 700",
                                                           "Tftp: B1.CSV fetched 30000", "Tftp: B2.CSV fetched 1500"}));
}

TEST(Collection, MoveLeavesAFileThatChangedAfterItWasCopied)
{
    TempFolder folder;
    const EmulatedPanel panel(folder.Path() / "card", 186, "127.0.0.1");
    panel.Put("GROWS.CSV", Content(3000, 5));
    panel.Put("STILL.CSV", Content(2000, 6));
    COLLECT_OPTIONS options;
    options.to = folder.Path() / "to";
    options.bMove = true;
    RecordingObserver observer;
    // The panel goes on logging into GROWS.CSV once its copy has begun.
    observer.onProgress = [&](const FILE_PROGRESS& p) {
        if (p.name == "GROWS.CSV" && p.bytes > 0) panel.Put("GROWS.CSV", Content(3000, 5) + "more records\r\n");
    };
    const std::atomic<bool> stop{false};
    CCollection collection(options, observer, stop);
    const std::vector<CNameIpRec> panels = {panel.Record("Line")};
    const std::vector<PANEL_COLLECTION> results = collection.Run(panels);

    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, PanelResult::Ok) << results[0].reason;
    EXPECT_EQ(results[0].Count(FileOutcome::Fetched), 2);
    EXPECT_EQ(results[0].Deleted(), 1);
    EXPECT_TRUE(panel.Has("GROWS.CSV"));
    EXPECT_FALSE(panel.Has("STILL.CSV"));
    EXPECT_EQ(ReadText(options.to / "Line" / "STILL.CSV"), Content(2000, 6));
    EXPECT_EQ(observer.messages,
              std::vector<std::string>{
                  "Line: (note) GROWS.CSV: Changed on the panel after it was listed; it is left there."});
}

// Collects one panel ("Line") into `to` and hands back its collection.
PANEL_COLLECTION CollectOnce(const EmulatedPanel& panel, const COLLECT_OPTIONS& options, RecordingObserver& observer)
{
    const std::atomic<bool> stop{false};
    CCollection collection(options, observer, stop);
    const std::vector<CNameIpRec> panels = {panel.Record("Line")};
    std::vector<PANEL_COLLECTION> results = collection.Run(panels);
    EXPECT_EQ(results.size(), 1u);
    return results.empty() ? PANEL_COLLECTION{} : results.front();
}

// A copy here from an earlier collection: Move never deletes on the strength of its size. The
// file is fetched again beside it and compared: the same, or the old copy's continuation
// (a grown log, which then replaces it), or something else under the same name (a log
// rewritten each day), which is kept under a name of its own. Without Move, a copy of the
// listed size counts as collected and the report says why it was skipped.
TEST(Collection, ACopyHereIsComparedBeforeMoveDeletesAndNothingHereIsReplacedByOtherContent)
{
    struct Case {
        const char* name;
        std::string here;
        std::string onPanel;
        bool move;
        FileOutcome outcome;
        bool deleted;
        std::vector<std::pair<std::string, std::string>> local;  // name and content afterwards
    };
    const std::string day1 = Content(3000, 21);
    const std::string day2 = Content(3000, 22);
    const std::string grown = day1 + Content(500, 23);
    const Case cases[] = {
        {"the same", day1, day1, true, FileOutcome::Fetched, true, {{"TODAY.CSV", day1}}},
        {"rewritten, same size", day1, day2, true, FileOutcome::Fetched, true,
         {{"TODAY (2).CSV", day2}, {"TODAY.CSV", day1}}},
        {"grown", day1, grown, true, FileOutcome::Fetched, true, {{"TODAY.CSV", grown}}},
        {"rewritten, other size", day1, Content(2000, 24), true, FileOutcome::Fetched, true,
         {{"TODAY (2).CSV", Content(2000, 24)}, {"TODAY.CSV", day1}}},
        {"rewritten, same size, no move", day1, day2, false, FileOutcome::Skipped, false, {{"TODAY.CSV", day1}}},
        {"rewritten, other size, no move", day1, Content(2000, 24), false, FileOutcome::Fetched, false,
         {{"TODAY (2).CSV", Content(2000, 24)}, {"TODAY.CSV", day1}}},
        {"grown, no move", day1, grown, false, FileOutcome::Fetched, false, {{"TODAY.CSV", grown}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const EmulatedPanel panel(folder.Path() / "card", 186, "127.0.0.1");
        panel.Put("TODAY.CSV", c.onPanel);
        COLLECT_OPTIONS options;
        options.to = folder.Path() / "to";
        options.bMove = c.move;
        fs::create_directories(options.to / "Line");
        WriteText(options.to / "Line" / "TODAY.CSV", c.here);
        RecordingObserver observer;

        const PANEL_COLLECTION result = CollectOnce(panel, options, observer);

        EXPECT_EQ(result.result, PanelResult::Ok) << result.reason;
        ASSERT_EQ(result.files.size(), 1u);
        EXPECT_EQ(result.files[0].outcome, c.outcome);
        EXPECT_EQ(result.files[0].deleted, c.deleted);
        EXPECT_EQ(panel.Has("TODAY.CSV"), !c.deleted);
        std::vector<std::pair<std::string, std::string>> local;
        for (const auto& e : fs::directory_iterator(options.to / "Line"))
            local.emplace_back(e.path().filename().string(), ReadText(e.path()));
        std::sort(local.begin(), local.end());
        EXPECT_EQ(local, c.local);
        if (c.outcome == FileOutcome::Skipped) {
            EXPECT_EQ(result.files[0].reason, "A copy of the listed size is here already; it was not fetched again.");
        }
        ASSERT_EQ(observer.finished.size(), 1u);
        EXPECT_TRUE(observer.finished[0].starts_with(
            std::string("Line: TODAY.CSV ") + (c.outcome == FileOutcome::Skipped ? "skipped 0" : "fetched")))
            << observer.finished[0];
        // Two copies side by side are a note, not a failure.
        const bool kept = c.local.size() == 2;
        EXPECT_EQ(observer.messages.size(), kept ? 1u : 0u);
        if (kept) {
            EXPECT_TRUE(observer.messages[0].starts_with("Line: (note) TODAY.CSV: It differs from the copy"))
                << observer.messages[0];
        }
    }
}

// LOG1 with the CSV extension added lands where LOG1.CSV does: the second is left on the
// panel and reported, so that Move deletes only the one whose copy is kept.
TEST(Collection, TwoPanelFilesOnOneLocalNameLeaveTheSecondOnThePanel)
{
    TempFolder folder;
    const EmulatedPanel panel(folder.Path() / "card", 186, "127.0.0.1");
    panel.Put("LOG1", Content(1000, 31));
    panel.Put("LOG1.CSV", Content(1000, 32));
    COLLECT_OPTIONS options;
    options.to = folder.Path() / "to";
    options.pattern = "*.*";
    options.bAutoAddCSVExt = true;
    options.bMove = true;
    RecordingObserver observer;

    const PANEL_COLLECTION result = CollectOnce(panel, options, observer);

    EXPECT_EQ(result.result, PanelResult::Failed);
    ASSERT_EQ(result.files.size(), 2u);
    EXPECT_EQ(result.files[0].name, "LOG1");
    EXPECT_TRUE(result.files[0].deleted);
    EXPECT_EQ(result.files[1].name, "LOG1.CSV");
    EXPECT_TRUE(result.files[1].refused);
    EXPECT_FALSE(result.files[1].deleted);
    const std::string reason =
        "Its copy would be " + (options.to / "Line" / "LOG1.CSV").string() + ", as the copy of LOG1 is; it is left on the panel.";
    EXPECT_EQ(result.files[1].reason, reason);
    EXPECT_FALSE(panel.Has("LOG1"));
    EXPECT_TRUE(panel.Has("LOG1.CSV"));
    EXPECT_EQ(ReadText(options.to / "Line" / "LOG1.CSV"), Content(1000, 31));
    EXPECT_EQ(observer.messages, std::vector<std::string>{"Line: LOG1.CSV: " + reason});
    EXPECT_EQ(observer.finished, std::vector<std::string>{"Line: LOG1 fetched 1000"});
}

// A panel that answers slowly is stopped at its time bound: reported as failed, no part of a
// file left, nothing deleted.
TEST(Collection, APanelPastItsTimeBoundFailsAndDeletesNothing)
{
    TempFolder folder;
    const EmulatedPanel panel(folder.Path() / "card", 186, "127.0.0.1");
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"}) panel.Put(name, Content(20000, 41));
    COLLECT_OPTIONS options;
    options.to = folder.Path() / "to";
    options.bMove = true;
    options.panelTimeout = std::chrono::milliseconds(300);
    RecordingObserver observer;
    // Every block of A.CSV takes 5 ms, so the bound passes within it or the next file.
    observer.onProgress = [](const FILE_PROGRESS&) { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };

    const PANEL_COLLECTION result = CollectOnce(panel, options, observer);

    EXPECT_EQ(result.result, PanelResult::Failed);
    EXPECT_TRUE(result.reason.starts_with("The panel took longer than its time bound (300 ms)")) << result.reason;
    EXPECT_TRUE(result.reason.ends_with(", and nothing was deleted.")) << result.reason;
    EXPECT_EQ(result.Deleted(), 0);
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"}) EXPECT_TRUE(panel.Has(name)) << name;
    EXPECT_LT(result.Count(FileOutcome::Fetched), 3);
    for (const auto& e : fs::recursive_directory_iterator(options.to))
        EXPECT_FALSE(e.path().filename().string().find(".part") != std::string::npos) << e.path();
}

}  // namespace
