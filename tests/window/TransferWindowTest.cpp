// Copy and Move from the main window, through the fake view, against the emulated panel on
// loopback: what the window shows during and after a run, Cancel Transfer heard through the
// event the progress update dispatches, Move's delete and new listing, the check boxes, and
// the local folder pane in the window. The run itself is tested in tests/transfer.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "resources/MainWindowTemplates.h"
#include "resources/TransferTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/transfer/TransferFixture.h"
#include "transfer/TransferTexts.h"
#include "window/QorFileListDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>

using namespace qor::main_ids;
using qortest::Content;
using qortest::FakeDialogView;
using qortest::FetchPath;
using qortest::ReadText;
using qortest::TreeOf;
using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace {

namespace fs = std::filesystem;
namespace tt = transfer_text;
using Names = std::vector<std::string>;
using qor::MessageIcon;
using qor::MessageResult;

// Compared character for character with the recorded prompt, so the spelling here has to be the
// one the window uses.
constexpr const char* kCancelQuestion = "Do you want to cancel the file tranfer?";

// What the window shows at one moment of a run.
struct Snapshot {
    // Take() fills these fields by position, so their order has to match its initializer list. Two
    // swapped flags would still compile and quietly check the wrong control.
    std::string files;
    std::string name;
    std::string bytes;
    bool overallBarShown = false;
    bool filesTextShown = false;
    bool fileBarShown = false;
    bool cancelShown = false;
    int overallPos = 0;
    int overallUpper = 0;
    int filePos = 0;
    std::string group;
    std::string status;
};

// Shared fixture that runs the real window, shell and loader on a fake view, a memory store and
// scripted prompts, with the fetch path as the test parameter. Member order matters: the address
// feeds the panel's constructor, the loader, store and prompts feed the shell, and the shell feeds
// the window.
class TransferWindow : public ::testing::TestWithParam<FetchPath> {
protected:
    // The TFTP server takes port 69 of the panel's address: each test has an address of its own.
    explicit TransferWindow(int n)
        : m_address{127, 0, static_cast<std::uint8_t>(GetParam() == FetchPath::Tftp ? 71 : 0),
                    static_cast<std::uint8_t>(GetParam() == FetchPath::Tftp ? n : 1)},
          m_panel(GetParam(), AddressText())
    {
        // The sort direction is static and would carry over from an earlier test, changing the row
        // order that tests here rely on.
        CQorFileListDlg::s_bSortAscending = true;
    }

    std::string AddressText() const
    {
        return std::to_string(m_address[0]) + "." + std::to_string(m_address[1]) + "." +
               std::to_string(m_address[2]) + "." + std::to_string(m_address[3]);
    }

    // The window opens on the panel with the run's root folder remembered, and connects.
    void OpenAndConnect()
    {
        // The panel and the remembered folder have to be in place before Open, since the window
        // takes its starting state from them.
        m_shell.m_panelList.Add(CNameIpRec("Sim", m_address, m_panel.Server().GetPort()));
        m_store.WriteString(kPrefsKey, "PathToSystemFolder", m_panel.Root().string());
        m_view.Open(m_window);
        // The folder tree is filled by work the window defers until it is up. Without this call
        // the folder box could not be expected to show the remembered path.
        m_view.RunDeferred();
        ASSERT_EQ(m_view.GetText(kLocalFolder), m_panel.Root().string());
        m_view.Click(kConnect);
        // A failed connection would report through a prompt, so the first message's text is
        // printed to explain the failure.
        ASSERT_TRUE(m_prompts.Messages().empty()) << m_prompts.Messages()[0].text;
        ASSERT_NE(m_window.m_pConnectedPanel, nullptr);
    }

    Names ListedNames() const
    {
        Names names;
        // Column 1 holds the file name. The result follows the current row order, so an index into
        // it is also a row number for clicks.
        for (int r = 0; r < m_view.GetRowCount(kFileList); ++r) names.push_back(m_view.GetCell(kFileList, r, 1));
        return names;
    }

    void Select(std::initializer_list<std::string> names)
    {
        // Rows are looked up by name, so tests don't depend on the sort order. The names are read
        // once, which is enough because selecting does not reorder the rows.
        const Names listed = ListedNames();
        bool first = true;
        for (const std::string& name : names) {
            const auto it = std::find(listed.begin(), listed.end(), name);
            ASSERT_NE(it, listed.end()) << name;
            const int row = static_cast<int>(it - listed.begin());
            // A plain click on the first name replaces any earlier selection; Ctrl+click then adds
            // the others to it.
            if (first)
                m_view.ClickRow(kFileList, row);
            else
                m_view.CtrlClickRow(kFileList, row);
            first = false;
        }
    }

    Snapshot Take() const
    {
        // The order follows Snapshot's fields. The overall bar is read for both position and upper
        // end, as its range depends on the number of selected items; the file bar is read for
        // position alone.
        return {m_view.GetText(kTransferFiles),
                m_view.GetText(kTransferName),
                m_view.GetText(kTransferBytes),
                m_view.IsShown(kOverallBar),
                m_view.IsShown(kTransferFiles),
                m_view.IsShown(kFileBar),
                m_view.IsShown(kCancelTransfer),
                m_view.Progress(kOverallBar).GetPos(),
                m_view.Progress(kOverallBar).GetUpper(),
                m_view.Progress(kFileBar).GetPos(),
                m_view.GetText(kLastTransferGroup),
                m_view.GetText(kLastTransferStatus)};
    }

    Names MessageTexts() const
    {
        Names texts;
        for (const auto& m : m_prompts.Messages()) texts.push_back(m.text);
        return texts;
    }

    static constexpr const char* kPrefsKey = "OLK\\OLK Remote File Manager\\User Preferences";

    qor::IpAddress m_address;
    qortest::TempDir m_documents;  // before the panel, which points TMPDIR at its own folder
    qortest::TransferFixture m_panel;
    // The window's clock. The lambda given to m_window reads it at each call, so a test can move
    // the time on in the middle of a run.
    LOCAL_CLOCK_TIME m_now{10, 0, 0};
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    // Both lambdas capture this and read the members when called, not when the window is built.
    // The panel's root is the one drive offered, which keeps the tree away from the real disks of
    // the computer.
    CQorFileListDlg m_window{m_shell,
                             [this] { return std::vector<DRIVE_ROOT>{{m_panel.Root(), "", qor::TreeIcon::Drive}}; },
                             [this] { return m_now; }};
    FakeDialogView m_view{qor::MainWindowTemplate()};
};

std::string PathName(const ::testing::TestParamInfo<FetchPath>& info)
{
    return qortest::FetchPathName(info);
}

// ---- a copy run ---------------------------------------------------------------------------

class CopyFromTheWindow : public TransferWindow {
protected:
    CopyFromTheWindow() : TransferWindow(1) {}
};

TEST_P(CopyFromTheWindow, ShowsTheRunAndItsStatusAndKeepsTheWindowOpenUntilItEnds)
{
    fs::create_directory(m_panel.Card() / "0DIR");  // listed first
    m_panel.PutOnCard("A.CSV", Content(3000, 1));
    // Much larger than the other two files, so that progress is reported while the file is still
    // partly fetched. The search for a mid-file snapshot below depends on that.
    m_panel.PutOnCard("B.CSV", Content(70000, 2));
    m_panel.PutOnCard("C.TXT", Content(600, 3));
    OpenAndConnect();
    Select({"0DIR", "A.CSV", "B.CSV", "C.TXT"});

    std::vector<Snapshot> shots;
    std::vector<std::vector<bool>> enabled;
    // The view calls this whenever the window dispatches pending events from a progress update. It
    // is the one point where the test can look at the window, or act on it, while the blocking
    // click on Copy is still running.
    m_view.onDispatchPending = [&] {
        shots.push_back(Take());
        enabled.push_back({m_view.IsEnabled(kConnect), m_view.IsEnabled(kPanelCombo), m_view.IsEnabled(kFileList),
                           m_view.IsEnabled(kCopy), m_view.IsEnabled(kMove), m_view.IsEnabled(kDelete),
                           m_view.IsEnabled(kLocalTree), m_view.IsEnabled(kBrowse),
                           m_view.IsEnabled(kAutoCreateFolders), m_view.IsEnabled(kAutoAddCsvExt)});
        // The folder box and the Cancel button stay enabled, which is why they are checked here
        // and not put in the list of disabled controls.
        EXPECT_TRUE(m_view.IsEnabled(kLocalFolder));
        EXPECT_TRUE(m_view.IsEnabled(kCancelTransfer));
        // Closing the window must wait for the run, which works on it.
        if (shots.size() == 1) m_view.CloseBox();
        // Set after the first snapshot is taken, so that one still shows 10:00:00 as its end time
        // and the updates that follow show 10:00:07.
        m_now = {10, 0, 7};
    };
    // The answer has to be queued before the click, because the question is asked and the whole
    // run completes inside Click.
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kCopy);

    // The copy question is the sole message, so the close box pressed during the run raised no
    // prompt of its own.
    EXPECT_THAT(MessageTexts(), ElementsAre(std::string(tt::kCopyQuestion)));
    EXPECT_EQ(m_prompts.Messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(ReadText(m_panel.Root() / "A.CSV"), Content(3000, 1));
    EXPECT_EQ(ReadText(m_panel.Root() / "B.CSV"), Content(70000, 2));
    EXPECT_EQ(ReadText(m_panel.Root() / "C.TXT"), Content(600, 3));
    // Nothing is left in the temporary folder once the files have reached the root folder.
    EXPECT_EQ(TreeOf(m_panel.Temporary()), Names{});

    ASSERT_GT(shots.size(), 3u);
    const Snapshot& first = shots.front();
    EXPECT_EQ(first.files, "Tranferring files 2 of 4...  ");  // the folder counts in the selection
    EXPECT_EQ(first.name, "Tranferring A.CSV...");
    EXPECT_THAT(first.bytes, StartsWith("Bytes transferred: "));
    EXPECT_TRUE(first.overallBarShown && first.filesTextShown && first.fileBarShown && first.cancelShown);
    // The bar's range is the selection of 4 and its position counts the items already behind:
    // during A.CSV that is 1, the folder 0DIR, while the text names the current item, 2 of 4.
    EXPECT_EQ(first.overallUpper, 4);
    EXPECT_EQ(first.overallPos, 1);
    EXPECT_EQ(first.group, "Transfer");
    EXPECT_EQ(first.status, "Start Time: 10:00:00\n End Time: 10:00:00");
    // Checked for every snapshot, so a control that was enabled again between two files would be
    // caught as well.
    for (const auto& e : enabled) EXPECT_THAT(e, ::testing::Each(false));
    // Somewhere in B the bar stands between the ends, with the bytes so far.
    const auto midB = std::find_if(shots.begin(), shots.end(), [](const Snapshot& s) {
        // Excluding 0 and 100 makes sure the bar really moves within a file and doesn't just jump
        // from empty to full.
        return s.name == "Tranferring B.CSV..." && s.filePos > 0 && s.filePos < 100;
    });
    ASSERT_NE(midB, shots.end());
    EXPECT_EQ(midB->files, "Tranferring files 3 of 4...  ");
    // The start time stays as taken at the beginning, while the end time follows the clock with
    // each update.
    EXPECT_EQ(midB->status, "Start Time: 10:00:00\n End Time: 10:00:07");
    const Snapshot& last = shots.back();
    EXPECT_EQ(last.name, "Tranferring C.TXT...");
    EXPECT_EQ(last.bytes, "Bytes transferred: 600");
    // The final update of a file is dispatched with the full count, 600 of 600 bytes, before the
    // run clears the texts.
    EXPECT_EQ(last.filePos, 100);

    const Snapshot after = Take();
    EXPECT_EQ(after.files, "");
    EXPECT_EQ(after.name, "");
    EXPECT_EQ(after.bytes, "");
    EXPECT_FALSE(after.overallBarShown || after.fileBarShown || after.cancelShown);
    // After a run over several files the text control stays visible but empty, while the bars and
    // the Cancel button are hidden.
    EXPECT_TRUE(after.filesTextShown);
    EXPECT_TRUE(m_view.IsShown(kLastTransferGroup) && m_view.IsShown(kLastTransferStatus));
    EXPECT_EQ(after.group, "Last Tranfer");
    EXPECT_EQ(after.status, "Start Time: 10:00:00\n End Time: 10:00:07\n   Status: Sucess");
    // Each wait cursor begun during the run has been ended. A depth above 0 would leave the window
    // with a busy pointer.
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    for (int id : {kConnect, kPanelCombo, kFileList, kLocalTree, kBrowse, kCopy, kMove, kAutoCreateFolders})
        EXPECT_TRUE(m_view.IsEnabled(id)) << id;

    // The root folder is selected in the tree afresh, and becomes the remembered one on close.
    EXPECT_TRUE(m_view.IsOpen());
    // A.CSV did not exist when the tree was first filled, so finding it shows that the tree was
    // read again after the copy.
    const qor::TreeItem a = m_view.TreeItemAt(local_folder_ids::kTree, {m_panel.Root().string(), "A.CSV"});
    EXPECT_NE(a, qor::kNoTreeItem);
    // Emptied first, so that the value found after closing can only have been written by the close
    // itself.
    m_shell.PathToSystemFolder.clear();
    m_view.CloseBox();
    EXPECT_FALSE(m_view.IsOpen());
    EXPECT_EQ(m_shell.PathToSystemFolder, m_panel.Root().string());
}

TEST_P(CopyFromTheWindow, OfOneFileHidesTheOverallBarAndTheFilesTextAndADoubleClickStartsIt)
{
    m_panel.PutOnCard("ONE.CSV", Content(5000, 4));
    m_panel.PutOnCard("TWO.CSV", Content(10, 5));
    OpenAndConnect();
    Select({"ONE.CSV"});

    std::optional<Snapshot> during;
    m_view.onDispatchPending = [&] {
        // Keeps the first update only; the controls shown for a run over one file are already
        // settled by then.
        if (!during) during = Take();
    };
    // With No the run never starts: no progress update is dispatched, so `during` stays empty and
    // the group for the last transfer stays hidden.
    m_prompts.AnswerNext(MessageResult::No);
    m_view.DoubleClickRow(kFileList, 0);
    EXPECT_FALSE(during.has_value());
    EXPECT_FALSE(m_view.IsShown(kLastTransferGroup));

    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.DoubleClickRow(kFileList, 0);
    EXPECT_THAT(MessageTexts(), ElementsAre(std::string(tt::kCopyQuestion), std::string(tt::kCopyQuestion)));
    ASSERT_TRUE(during.has_value());
    EXPECT_FALSE(during->overallBarShown);
    EXPECT_FALSE(during->filesTextShown);
    EXPECT_TRUE(during->fileBarShown);
    EXPECT_EQ(ReadText(m_panel.Root() / "ONE.CSV"), Content(5000, 4));
    // The double click copies the row it hits and leaves the other listed file alone.
    EXPECT_FALSE(fs::exists(m_panel.Root() / "TWO.CSV"));
    EXPECT_THAT(m_view.GetText(kLastTransferStatus), ::testing::EndsWith("   Status: Sucess"));
    // Differs from a run over several files, after which this control stays visible.
    EXPECT_FALSE(m_view.IsShown(kTransferFiles));
}

// Cancel Transfer during the second of three files: the first answer is No and the run goes
// on; the second is Yes. The pointer over the button drops the wait cursor.
TEST_P(CopyFromTheWindow, CancelTransferIsHeardThroughTheDispatchedEvent)
{
    // Each file has to be long enough for at least four progress updates on both fetch paths, as
    // the steps below are tied to the first, second and fourth update of B.CSV.
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"}) m_panel.PutOnCard(name, Content(20000, 6));
    OpenAndConnect();
    Select({"A.CSV", "B.CSV", "C.CSV"});

    int blocksOfB = 0;
    std::vector<int> cursorInB;
    m_view.onDispatchPending = [&] {
        // Updates for A.CSV pass without any action, so the counter numbers the updates of B.CSV
        // alone.
        if (m_view.GetText(kTransferName) != "Tranferring B.CSV...") return;
        ++blocksOfB;
        // Recorded before this update's own action, so the effect of moving the pointer shows up
        // one entry later.
        cursorInB.push_back(m_view.WaitCursorDepth());
        if (blocksOfB == 1) {
            m_view.MovePointerOver(kCancelTransfer);
        } else if (blocksOfB == 2) {
            m_prompts.AnswerNext(MessageResult::No);
            // The click runs the cancel question at once, inside the dispatch, so its answer is
            // queued on the line before. After No the run carries on with the next block.
            m_view.Click(kCancelTransfer);
            m_view.MovePointerOver(0);
        } else if (blocksOfB == 4) {
            m_prompts.AnswerNext(MessageResult::Yes);
            m_view.Click(kCancelTransfer);
        }
    };
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kCopy);

    EXPECT_EQ(blocksOfB, 4);  // the cancel ends the run after the block it was asked in
    // Update 1 sees the wait cursor and then moves the pointer onto the button; update 2 sees
    // depth 0 and moves it off again; updates 3 and 4 see the wait cursor back at 1.
    EXPECT_THAT(cursorInB, ElementsAre(1, 0, 1, 1));
    EXPECT_THAT(MessageTexts(), ElementsAre(std::string(tt::kCopyQuestion), kCancelQuestion, kCancelQuestion,
                                            tt::CopyCancelledText("B.CSV")));
    EXPECT_EQ(m_prompts.Messages()[3].icon, MessageIcon::Error);
    // A.CSV was complete before the cancel and stays. The part of B.CSV already fetched is left in
    // neither the root nor the temporary folder, and C.CSV was never begun.
    EXPECT_EQ(TreeOf(m_panel.Root()), Names{"A.CSV"});
    EXPECT_EQ(TreeOf(m_panel.Temporary()), Names{});
    EXPECT_THAT(m_view.GetText(kLastTransferStatus), ::testing::EndsWith("   Status: Cancelled"));
    EXPECT_FALSE(m_view.IsShown(kCancelTransfer));
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, CopyFromTheWindow, ::testing::Values(FetchPath::CardReads, FetchPath::Tftp),
                         PathName);

// ---- move ---------------------------------------------------------------------------------

class MoveFromTheWindow : public TransferWindow {
protected:
    MoveFromTheWindow() : TransferWindow(2) {}
};

// A folder, an empty file and a file skipped in the conflict dialog stay on the card.
TEST_P(MoveFromTheWindow, DeletesExactlyTheCopiedFilesAndListsTheCardAgain)
{
    fs::create_directory(m_panel.Card() / "SUB");
    m_panel.PutOnCard("A.CSV", Content(1000, 7));
    m_panel.PutOnCard("B.CSV", Content(2000, 8));
    m_panel.PutOnCard("C.CSV", Content(3000, 9));
    m_panel.PutOnCard("EMPTY.CSV", "");
    // A file of the same name at the destination is what brings up the conflict dialog; its
    // content shows later whether it was overwritten.
    qortest::WriteText(m_panel.Root() / "B.CSV", "kept");
    OpenAndConnect();
    Select({"A.CSV", "B.CSV", "C.CSV", "EMPTY.CSV", "SUB"});

    // The handler has to be registered before the click on Move, since the dialog opens and closes
    // inside that click. Skip is expected to be the preset choice, so OK alone accepts it.
    m_view.OnNextModal([](FakeDialogView& dialog) {
        EXPECT_TRUE(dialog.IsChecked(qor::duplicate_ids::kSkip));
        dialog.Click(qor::kIdOk);
    });
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kMove);

    // The empty file and the folder are passed over without a message of their own.
    EXPECT_THAT(MessageTexts(), ElementsAre(std::string(tt::kMoveQuestion)));
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::DuplicateFileTemplate().id});
    EXPECT_EQ(ReadText(m_panel.Root() / "B.CSV"), "kept");
    EXPECT_EQ(ReadText(m_panel.Root() / "C.CSV"), Content(3000, 9));
    // Deletion follows what was actually copied, not what was selected: of five selected items
    // only A.CSV and C.CSV leave the card.
    EXPECT_FALSE(m_panel.OnCard("A.CSV") || m_panel.OnCard("C.CSV"));
    EXPECT_TRUE(m_panel.OnCard("B.CSV") && m_panel.OnCard("EMPTY.CSV") && m_panel.OnCard("SUB"));
    Names listed = ListedNames();
    // Sorted here because the check is about which names are left, not about the order of the
    // rows.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (Names{"B.CSV", "EMPTY.CSV", "SUB"}));
    EXPECT_THAT(m_view.GetText(kLastTransferStatus), ::testing::EndsWith("   Status: Sucess"));
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_view.IsEnabled(kConnect));
    EXPECT_FALSE(m_view.IsEnabled(kMove));  // the new listing has no selection
}

// The root folder question answered No stops the run: Move says so and deletes nothing.
TEST_P(MoveFromTheWindow, AfterAStoppedRunDeletesNothing)
{
    m_panel.PutOnCard("LOG.CSV", Content(100, 10));
    OpenAndConnect();
    // Turns automatic folders on. The name LOG.CSV can't be turned into a folder path, and that
    // leads to the root folder question.
    m_view.Click(kAutoCreateFolders);
    Select({"LOG.CSV"});

    // Answers are used in the order they are queued: Yes to the move question, then No to the root
    // folder question.
    m_prompts.AnswerNext(MessageResult::Yes);
    m_prompts.AnswerNext(MessageResult::No);
    m_view.Click(kMove);

    // Three prompts in order: the move question, the root folder question with its reason, and the
    // error saying the copy failed. The delete step is not reached after the third.
    EXPECT_THAT(MessageTexts(),
                ElementsAre(std::string(tt::kMoveQuestion),
                            tt::RootFolderQuestion("Unable to recognise file name format for 'LOG.CSV'.", "LOG.CSV",
                                                   m_panel.Root()),
                            std::string(tt::kMoveCopyFailed)));
    EXPECT_EQ(m_prompts.Messages()[2].icon, MessageIcon::Error);
    EXPECT_TRUE(m_panel.OnCard("LOG.CSV"));
    EXPECT_EQ(TreeOf(m_panel.Root()), Names{});
    // The list still shows the file, in line with the card, where nothing was removed.
    EXPECT_EQ(ListedNames(), Names{"LOG.CSV"});
    EXPECT_THAT(m_view.GetText(kLastTransferStatus), ::testing::EndsWith("   Status: Cancelled"));
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
}

INSTANTIATE_TEST_SUITE_P(BothPaths, MoveFromTheWindow, ::testing::Values(FetchPath::CardReads, FetchPath::Tftp),
                         PathName);

// ---- the check boxes and the local folder pane --------------------------------------------

class WindowSettings : public TransferWindow {
protected:
    WindowSettings() : TransferWindow(3) {}
};

TEST_P(WindowSettings, CheckBoxesSetTheCaptionsAndTheSettingsFromTheStart)
{
    // Written before the window opens, so the box is already ticked at the start and the first
    // captions are the ones for automatic folders.
    m_store.WriteInt(kPrefsKey, "AutoCreateLocalFolder", 1);
    m_panel.PutOnCard("90315A07.CSV", Content(300, 11));
    m_panel.PutOnCard("LOG.TXT", Content(200, 12));
    OpenAndConnect();

    const auto captions = [&] {
        // Read afresh at each call, so the same lambda serves before and after the box is clicked.
        return Names{m_view.GetText(kMove), m_view.GetText(kCopy), m_view.GetText(kLocalFolderLabel)};
    };
    EXPECT_TRUE(m_shell.AutoCreateLocalFolder);
    EXPECT_EQ(captions(), (Names{"Move Selected Remote Files to Auto Created Folder on Local Computer\n>>",
                                 "Copy Selected Remote Files to Auto Created Folder on Local Computer\n>>",
                                 "Select Root Folder on Local Computer :"}));
    m_view.Click(kAutoAddCsvExt);
    EXPECT_TRUE(m_shell.AutoAddCSVExt);

    // Both settings reach the run.
    Select({"90315A07.CSV"});
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kCopy);
    // The name splits into 9, 03, 15, A and 07, giving year 2019, month 03, day 15, line A and
    // batch 07. It already ends in .CSV, so the other setting adds nothing to it.
    EXPECT_EQ(ReadText(m_panel.Root() / "Year 2019" / "Month 03" / "Day 15" / "Line A" / "Batch 07" / "90315A07.CSV"),
              Content(300, 11));

    m_view.Click(kAutoCreateFolders);
    EXPECT_FALSE(m_shell.AutoCreateLocalFolder);
    EXPECT_EQ(captions(), (Names{"Move Selected Remote Files to Selected Folder on Local Computer\n>>",
                                 "Copy Selected Remote Files to Selected Folder on Local Computer\n>>",
                                 "Select Folder on Local Computer :"}));
    Select({"LOG.TXT"});
    m_prompts.AnswerNext(MessageResult::Yes);
    m_view.Click(kCopy);
    // With automatic folders off the file goes straight into the selected folder. The added
    // extension follows the existing one, so LOG.TXT becomes LOG.TXT.CSV.
    EXPECT_EQ(ReadText(m_panel.Root() / "LOG.TXT.CSV"), Content(200, 12));

    m_view.Click(kAutoAddCsvExt);
    EXPECT_FALSE(m_shell.AutoAddCSVExt);
}

TEST_P(WindowSettings, TheLocalFolderPaneWorksInTheWindow)
{
    fs::create_directories(m_panel.Root() / "logs");
    qortest::WriteText(m_panel.Root() / "logs" / "old.csv", "1,2\n");
    fs::create_directories(m_panel.Root() / "chosen");
    // Repeats the preparation from OpenAndConnect, because this test opens a window of its own
    // whose drive callback records the title. No connection is made.
    m_shell.m_panelList.Add(CNameIpRec("Sim", m_address, m_panel.Server().GetPort()));
    m_store.WriteString(kPrefsKey, "PathToSystemFolder", (m_panel.Root() / "logs").string());

    // The tree is set up once the window is up, with the title saying so meanwhile.
    std::vector<std::string> titlesDuringSetup;
    // The callback runs at the moment the window asks for the drives, which makes it a probe into
    // the loading phase: the title carries the loading text and the window is disabled.
    CQorFileListDlg window(m_shell, [&] {
        titlesDuringSetup.push_back(m_view.GetTitle());
        EXPECT_FALSE(m_view.IsWindowEnabled());
        return std::vector<DRIVE_ROOT>{{m_panel.Root(), "", qor::TreeIcon::Drive}};
    });
    m_view.Open(window);
    // Open alone must not fill the tree. The list is still empty here and gets its single entry
    // from the deferred work.
    EXPECT_TRUE(titlesDuringSetup.empty());
    m_view.RunDeferred();
    EXPECT_THAT(titlesDuringSetup, ElementsAre("OLK Remote File Manager 1.1.12 :  Loading ..."));
    EXPECT_EQ(m_view.GetTitle(), "OLK Remote File Manager 1.1.12");
    EXPECT_EQ(m_view.GetText(kLocalFolder), (m_panel.Root() / "logs").string());

    // A file selected in the tree puts its folder in the box; its menu opens it.
    const int tree = local_folder_ids::kTree;
    const qor::TreeItem file = m_view.TreeItemAt(tree, {m_panel.Root().string(), "logs", "old.csv"});
    ASSERT_NE(file, qor::kNoTreeItem);
    // Moves the selection up to the root first. The box already shows the logs folder at the
    // start, so otherwise the check after the right click would pass without any change.
    m_view.ClickTreeItem(tree, m_view.TreeItemAt(tree, {m_panel.Root().string()}));
    EXPECT_EQ(m_view.GetText(kLocalFolder), m_panel.Root().string());
    // The choice is queued in advance because the menu opens and returns inside the right click.
    m_view.ChooseFromNextMenu(local_folder_ids::kOpenLocalFile);
    m_view.RightClickTreeItem(tree, file);
    EXPECT_EQ(m_view.GetText(kLocalFolder), (m_panel.Root() / "logs").string());
    EXPECT_EQ(m_prompts.OpenedFiles(), std::vector<fs::path>{m_panel.Root() / "logs" / "old.csv"});

    // "..." chooses a folder, which is remembered.
    m_prompts.ChooseNext(m_panel.Root() / "chosen");
    m_view.Click(kBrowse);
    EXPECT_EQ(m_view.GetText(kLocalFolder), (m_panel.Root() / "chosen").string());
    // A browsed folder is remembered at once, without waiting for the window to close.
    EXPECT_EQ(m_shell.PathToSystemFolder, (m_panel.Root() / "chosen").string());
}

INSTANTIATE_TEST_SUITE_P(CardReads, WindowSettings, ::testing::Values(FetchPath::CardReads), PathName);

}  // namespace
