// The main window's behaviour through the fake view, against the emulated panel on loopback.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "link/CommInterface.h"
#include "link/DeviceInfo.h"
#include "resources/AppTemplates.h"
#include "resources/MainWindowTemplates.h"
#include "resources/PanelListTemplates.h"
#include "tests/support/FakeDialogView.h"
#include "tests/support/LoopbackPanel.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/window/FileListFixture.h"
#include "tests/window/RecordingPanel.h"
#include "window/QorFileListDlg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

using namespace qor::main_ids;
using qortest::FakeDialogView;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

namespace {

using qortest::FileListWindow;
using qortest::kBaseTitle;
using qortest::kPanelKey;
using qortest::kPrefsKey;
using qortest::kRefused;

}  // namespace

// Checks the window in two stages, straight after opening and again after the deferred work,
// because the local folder is filled in only by the second.
TEST_F(FileListWindow, OpensNotConnectedWithItsControlsSetUp)
{
    m_store.WriteInt(kPrefsKey, "AutoCreateLocalFolder", 1);
    m_store.WriteInt(kPrefsKey, "AutoAddCSVExt", 0);
    std::filesystem::create_directories(m_disk / "data" / "logs");
    m_store.WriteString(kPrefsKey, "PathToSystemFolder", (m_disk / "data" / "logs").string());
    // A panel without a name is listed by its address alone, while a named one gets the name
    // appended, as the two combo texts below show.
    m_shell.m_panelList.Add(CNameIpRec("", {10, 0, 0, 1}, 10001));
    m_shell.m_panelList.Add(CNameIpRec("Press 4", {10, 0, 0, 2}, 10001));
    // The last connected panel is preselected.
    m_store.WriteString(kPanelKey, "PanelName", "PRESS 4");
    // The address is stored as four integers, one key per byte, with the byte's index at the end
    // of the key. The stored name differs in case from the listed "Press 4", and that panel is
    // still the one preselected.
    const int address[] = {10, 0, 0, 2};
    for (int i = 0; i < 4; ++i) m_store.WriteInt(kPanelKey, "PanelIp Address BYTE " + std::to_string(i), address[i]);
    m_store.WriteInt(kPanelKey, "PortNumber", 10001);
    // Opens through the view and not through the fixture's Open, which would add a third panel and
    // run the deferred work before the first stage could be checked.
    m_view.Open(m_window);

    EXPECT_EQ(m_view.GetTitle(), kBaseTitle);
    EXPECT_TRUE(m_view.HasAppIcon());
    EXPECT_THAT(m_view.SystemMenu(), ElementsAre(std::pair<int, std::string>(16, "&About OLK Remote File Manager...")));
    EXPECT_THAT(m_view.ColumnTitles(kFileList), ElementsAre("#", "Name", "Size", "Date & Time"));
    EXPECT_EQ(m_view.GetRowCount(kFileList), 0);
    EXPECT_EQ(m_view.GetText(kFilter), "*.*");
    EXPECT_EQ(m_view.GetText(kRemoteGroup), "Remote Panel Files");

    EXPECT_EQ(m_view.GetItemCount(kPanelCombo), 2);
    EXPECT_EQ(m_view.GetItemText(kPanelCombo, 0), "10.0.0.1");
    EXPECT_EQ(m_view.GetItemText(kPanelCombo, 1), "10.0.0.2 -  Press 4");
    EXPECT_EQ(m_view.GetSelection(kPanelCombo), 1);
    EXPECT_FALSE(m_view.IsItemBold(kPanelCombo, 1));
    EXPECT_EQ(m_view.GetText(kConnect), "Get\nFiles List From\n10.0.0.2");
    EXPECT_TRUE(m_view.IsEnabled(kConnect));

    EXPECT_TRUE(m_view.IsChecked(kAutoCreateFolders));
    EXPECT_TRUE(m_view.IsShown(kAutoCreateFolders));
    EXPECT_FALSE(m_view.IsChecked(kAutoAddCsvExt));
    for (int id : {kOverallBar, kFileBar, kCancelTransfer, kLastTransferGroup, kLastTransferStatus})
        EXPECT_FALSE(m_view.IsShown(id)) << id;
    EXPECT_TRUE(m_view.Progress(kOverallBar).IsTextShown());
    EXPECT_TRUE(m_view.Progress(kFileBar).IsTextShown());
    EXPECT_EQ(m_view.Progress(kFileBar).GetUpper(), 100);
    for (int id : {kTransferFiles, kTransferName, kTransferBytes}) EXPECT_EQ(m_view.GetText(id), "") << id;
    for (int id : {kViewData, kDelete, kRename, kBackupSelected, kBackupAll, kCopy, kMove})
        EXPECT_FALSE(m_view.IsEnabled(id)) << id;

    // Once the window is up: the remembered folder, and no Panel List Manager for a listed panel.
    EXPECT_EQ(m_view.GetText(kLocalFolder), "");
    // From here the remembered folder is shown. The checks after it make sure that this step
    // leaves the window enabled, no wait cursor behind, and no dialog or message shown.
    m_view.RunDeferred();
    EXPECT_EQ(m_view.GetText(kLocalFolder), (m_disk / "data" / "logs").string());
    EXPECT_EQ(m_view.GetTitle(), kBaseTitle);
    EXPECT_TRUE(m_view.IsWindowEnabled());
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_view.ModalsRun().empty());
    EXPECT_TRUE(m_prompts.Messages().empty());
}

// With no panels there is nothing to connect to, so the button is disabled and the manager is the
// way in. It opens from the deferred work, not while the window itself is opening.
TEST_F(FileListWindow, AnEmptyPanelListOpensTheManagerOnceAndItsConnectConnects)
{
    qortest::RecordingPanel panel;
    panel.Write("LOG.CSV", "date,time,t1\n");
    m_view.Open(m_window);
    EXPECT_EQ(m_view.GetText(kConnect), "Get Files List");
    EXPECT_FALSE(m_view.IsEnabled(kConnect));
    EXPECT_TRUE(m_view.ModalsRun().empty());

    // The script has to be registered before RunDeferred, because the modal dialog runs inside
    // that call. The cursor check inside it shows that the manager does not open under a wait
    // cursor.
    m_view.OnNextModal([&](FakeDialogView& manager) {
        EXPECT_EQ(manager.WaitCursorDepth(), 0);
        manager.Type(qor::panel_ids::kName, "Sim");
        manager.TypeAddress(qor::panel_ids::kAddress, {127, 0, 0, 1});
        manager.Type(qor::panel_ids::kPort, std::to_string(panel.Port()));
        manager.Click(qor::panel_ids::kAddAndConnect);
    });
    m_view.RunDeferred();
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::PanelListManagerTemplate().id});
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    ASSERT_TRUE(IsConnected());
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"LOG.CSV"});
    // The panel typed into the manager is now in the shell's list, so the connection was made to a
    // listed panel.
    EXPECT_EQ(m_shell.m_panelList.GetCount(), 1);
}

// The edits of the Panel List Manager reach the panel list file as soon as it closes, however
// it closes, so that they outlast a program that is killed before its end.
TEST_F(FileListWindow, ThePanelListFileIsWrittenWhenTheManagerCloses)
{
    // Nothing needs to listen on this port, since the test never connects. Opening the window
    // alone does not write the file, so the file found later comes from closing the manager.
    Open(10001);
    const auto file = m_shell.GetPanelListPath();
    ASSERT_FALSE(std::filesystem::exists(file));
    // Loads the file into a fresh list each time, so the comparison is with what is on disk and
    // not with the shell's list in memory.
    const auto savedNames = [&] {
        CNameIpRecInfo saved;
        saved.Load(file, m_prompts);
        std::vector<std::string> names;
        for (int i = 0; i < saved.GetCount(); ++i) names.push_back(saved.GetAt(i)->m_strName);
        return names;
    };

    // The first round leaves by Cancel and the second by Escape; neither one discards the edits
    // already made in the dialog.
    m_view.OnNextModal([](FakeDialogView& manager) {
        manager.Type(qor::panel_ids::kName, "Press 4");
        manager.TypeAddress(qor::panel_ids::kAddress, {192, 168, 1, 20});
        manager.Click(qor::panel_ids::kQuickAdd);
        manager.Click(qor::kIdCancel);
    });
    m_view.Click(kPanelListManager);
    EXPECT_EQ(savedNames(), (std::vector<std::string>{"Sim", "Press 4"}));

    // The answer is queued first because Delete asks for confirmation while the script runs. Row 0
    // is "Sim", so "Press 4" is what remains.
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_view.OnNextModal([](FakeDialogView& manager) {
        manager.ClickRow(qor::panel_ids::kList, 0);
        manager.Click(qor::panel_ids::kDelete);
        manager.PressEscape();
    });
    m_view.Click(kPanelListManager);
    EXPECT_EQ(savedNames(), std::vector<std::string>{"Press 4"});
    // No temporary file is left beside the list after the two saves.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    EXPECT_EQ(m_prompts.OnlyMessage(), "Delete selected Name/IP detail(s)?");
}

TEST_F(FileListWindow, ConnectingListsTheCardAndMarksThePanel)
{
    // B.CSV is written before A.CSV, yet A.CSV is expected in row 0: the rows follow the order in
    // which the panel lists its files, not the order of writing.
    qortest::RecordingPanel panel;
    panel.Write("B.CSV", "12345");
    panel.Write("A.CSV", "1234567890");
    std::filesystem::create_directory(panel.Path("SUB"));
    // Added before Open, so "Other" has index 0 and "Sim" index 1 in the combo box.
    m_shell.m_panelList.Add(CNameIpRec("Other", {10, 0, 0, 9}, 10001));
    Open(panel.Port());
    m_view.PickItem(kPanelCombo, 1);
    EXPECT_EQ(m_view.GetText(kConnect), "Get\nFiles List From\n127.0.0.1");
    Connect();

    ASSERT_TRUE(IsConnected());
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_EQ(m_view.GetTitle(), kBaseTitle + " : Sim [ IP - 127.0.0.1 ]");
    EXPECT_EQ(m_view.GetText(kRemoteGroup), "Remote Panel Files:  [ IP - 127.0.0.1 ]");
    EXPECT_TRUE(m_view.IsItemBold(kPanelCombo, 1));
    EXPECT_FALSE(m_view.IsItemBold(kPanelCombo, 0));
    EXPECT_EQ(m_view.GetText(kConnect), "Refresh\nFiles List From\n127.0.0.1");
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    EXPECT_TRUE(m_view.IsEnabled(kFileList));
    EXPECT_TRUE(m_view.IsEnabled(kBackupAll));

    // The card's order, numbered, with sizes and modification times.
    ASSERT_EQ(m_view.GetRowCount(kFileList), 3);
    const auto dateTime = MatchesRegex("[A-Z][a-z]{2}, [A-Z][a-z]{2} [0-9]{2}, [0-9]{4}, [0-9]{2}:[0-9]{2}:[0-9]{2}");
    EXPECT_THAT(m_view.Row(kFileList, 0), ElementsAre("1", "A.CSV", "10", dateTime));
    EXPECT_THAT(m_view.Row(kFileList, 2), ElementsAre("3", "SUB", "0", ::testing::_));
    // A row's item data is an index into m_dirData. Before any sorting, row and index agree, so
    // row 2 holds 2.
    EXPECT_EQ(m_window.GetItemData(2), 2);
    EXPECT_EQ(m_window.m_dirData.GetAt(1).m_strName, "B.CSV");

    // The panel is remembered as the last one connected.
    EXPECT_EQ(m_store.ReadString(kPanelKey, "PanelName"), "Sim");
    EXPECT_EQ(m_store.ReadInt(kPanelKey, "PortNumber"), panel.Port());
    EXPECT_EQ(m_store.ReadInt(kPanelKey, "PanelIp Address BYTE 0"), 127);

    // Picking another panel does not end the connection. The button says "Get" for a panel that is
    // not connected and goes back to "Refresh" once the connected one is picked again.
    m_view.PickItem(kPanelCombo, 0);
    EXPECT_EQ(m_view.GetText(kConnect), "Get\nFiles List From\n10.0.0.9");
    m_view.PickItem(kPanelCombo, 1);
    EXPECT_EQ(m_view.GetText(kConnect), "Refresh\nFiles List From\n127.0.0.1");
}

// One way for a connection attempt to fail: what the panel answers, whether it is there at all,
// and how the resulting message begins.
struct FailedConnect {
    const char* name;
    std::uint8_t type;           // identity answered; 0 also for "no panel"
    bool reachable;
    const char* messageStart;    // empty: no message
};

// Lets the test framework print a case by its name instead of by the bytes of the struct.
void PrintTo(const FailedConnect& c, std::ostream* out)
{
    *out << c.name;
}

class FileListConnectFailure : public FileListWindow, public ::testing::WithParamInterface<FailedConnect> {};

// However the attempt fails, the window has to look as it did before: plain title, no bold entry,
// "Get" on the button, no rows and no wait cursor.
TEST_P(FileListConnectFailure, LeavesTheWindowNotConnected)
{
    const FailedConnect& c = GetParam();
    int port = 0;
    std::unique_ptr<qortest::LoopbackPanel> panel;
    {
        // The loopback panel is created even for the unreachable case, to obtain a port number. If
        // it is not moved out, it is destroyed at the end of this block, and the later connection
        // goes to a port where nothing listens any more.
        auto loopback = std::make_unique<qortest::LoopbackPanel>();
        loopback->SetIdentity(qortest::IdentityBlock(c.type, 'k', 20, 200));
        port = loopback->Port();
        if (c.reachable) panel = std::move(loopback);
    }
    Open(port);
    Connect();
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(m_view.GetTitle(), kBaseTitle);
    EXPECT_FALSE(m_view.IsItemBold(kPanelCombo, 0));
    EXPECT_EQ(m_view.GetText(kConnect), "Get\nFiles List From\n127.0.0.1");
    EXPECT_EQ(m_view.GetRowCount(kFileList), 0);
    EXPECT_EQ(m_view.WaitCursorDepth(), 0);
    // Only a connection that succeeds is remembered; a failed one must leave the stored panel name
    // unset.
    EXPECT_FALSE(m_store.ReadString(kPanelKey, "PanelName").has_value());
    // An identity of type 0 fails silently, so this case expects no message at all, where the
    // others expect exactly one error.
    if (std::string(c.messageStart).empty()) {
        EXPECT_TRUE(m_prompts.Messages().empty());
    } else {
        ASSERT_EQ(m_prompts.Messages().size(), 1u);
        EXPECT_THAT(m_prompts.Messages()[0].text, ::testing::StartsWith(c.messageStart));
        EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
    }
}

// The case names become part of the test names, so they have to be unique and made of letters,
// digits or underscores. The type of the unreachable case is never answered, since its panel is
// gone by then.
INSTANTIATE_TEST_SUITE_P(
    Panels, FileListConnectFailure,
    ::testing::Values(FailedConnect{"DeviceMismatch", 100, true, "Error: Device Type Mismatch"},
                      FailedConnect{"TypeZero", 0, true, ""},
                      FailedConnect{"Unreachable", 186, false,
                                    "Error C01_5:  Unable to Connect to host device.\n"
                                    "Please check the cable and connection."}),
    [](const ::testing::TestParamInfo<FailedConnect>& tested) { return std::string(tested.param.name); });

// Contrasts two failures: a refresh that fails empties the list but keeps the connection, while a
// failed connection to another panel also drops the one that was open.
TEST_F(FileListWindow, AFailedListingShowsBothTextsAndAFailedConnectDisconnects)
{
    qortest::RecordingPanel panel;
    panel.Write("A.CSV", "1");
    int closedPort = 0;
    {
        // Lives only long enough to give a port number that nobody listens on afterwards.
        qortest::LoopbackPanel gone;
        closedPort = gone.Port();
    }
    m_shell.m_panelList.Add(CNameIpRec("Gone", {127, 0, 0, 1}, closedPort));
    Open(panel.Port());
    m_view.PickItem(kPanelCombo, 1);
    Connect();
    ASSERT_EQ(m_view.GetRowCount(kFileList), 1);

    // Command 6 is the file listing, and 24 is the code from which kRefused takes its text, so the
    // message can be compared with the channel's own wording.
    panel.FailFileCommand(6, 24);  // the listing now fails
    m_view.Click(kRefresh);
    // The channel's text, then the service's.
    EXPECT_THAT(m_prompts.OnlyMessage(), ::testing::StartsWith(kRefused + "\n"));
    EXPECT_THAT(m_prompts.OnlyMessage(), ::testing::EndsWith("\nError in Getting Remote file list."));
    EXPECT_TRUE(IsConnected());  // refresh keeps the connection
    EXPECT_EQ(m_view.GetRowCount(kFileList), 0);
    EXPECT_FALSE(m_view.IsEnabled(kBackupAll));

    m_prompts.Clear();
    // Index 0 is "Gone", added before Open. The earlier panel at index 1 must lose its bold mark
    // even though it is still running.
    m_view.PickItem(kPanelCombo, 0);
    Connect();
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(m_view.GetTitle(), kBaseTitle);
    EXPECT_FALSE(m_view.IsItemBold(kPanelCombo, 1));
    EXPECT_EQ(m_view.GetText(kRemoteGroup), "Remote Panel Files");
    EXPECT_EQ(m_prompts.Messages().size(), 1u);
}

// Follows the filter text all the way to the panel by reading the recorded listing commands, one
// for each listing.
TEST_F(FileListWindow, TheFilterIsSentInUpperCaseAndAnEmptyOneListsEverything)
{
    qortest::RecordingPanel panel;
    panel.Write("A.CSV", "1");
    panel.Write("B.TXT", "1");
    Open(panel.Port());
    m_view.Type(kFilter, "*.csv");
    Connect();
    ASSERT_EQ(panel.FileCommands(6).size(), 1u);
    EXPECT_EQ(panel.FileCommands(6)[0].Texts(), std::vector<std::string>{"*.CSV"});
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"A.CSV"});

    m_view.Type(kFilter, "");
    m_view.Click(kRefresh);
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Filter empty! Hence reading all files in the Remote SD Card.");
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::None);
    EXPECT_EQ(m_view.GetText(kFilter), "*.*");
    ASSERT_EQ(panel.FileCommands(6).size(), 2u);
    // The panel receives an empty text for this listing, although the box already shows "*.*"
    // again when the click returns.
    EXPECT_EQ(panel.FileCommands(6)[1].Texts(), std::vector<std::string>{""});
    EXPECT_EQ(ListedNames(), (std::vector<std::string>{"A.CSV", "B.TXT"}));

    // The next read uses the "*.*" left in the box, without a message.
    m_view.Click(kRefresh);
    ASSERT_EQ(panel.FileCommands(6).size(), 3u);
    EXPECT_EQ(panel.FileCommands(6)[2].Texts(), std::vector<std::string>{"*.*"});
    EXPECT_EQ(m_prompts.Messages().size(), 1u);
    // Refresh does not ask the panel who it is again.
    const std::vector<qortest::PanelRequest> requests = panel.Requests();
    // Code 18 is the identity request. One connection and two refreshes give three listings but a
    // single identity request.
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const auto& r) { return r.code == 18; }), 1);
}

TEST_F(FileListWindow, ColumnClicksSortAndReverseTheDirectionOnAnyColumn)
{
    qortest::RecordingPanel panel;
    // Sizes and dates are chosen so that the panel's order B, C, A matches none of the sorted
    // orders. A listing left unsorted, or one still sorted after the refresh, therefore cannot
    // pass by chance.
    panel.ListRaw({{"B.CSV", 300, 2021, 3, 1, 10, 0, 0},
                   {"C.CSV", 100, 2021, 1, 1, 10, 0, 0},
                   {"A.CSV", 200, 2021, 2, 1, 10, 0, 0}});
    Open(panel.Port());
    Connect();
    // C.CSV is selected in row 1 before any sorting, to see later whether the selection moves with
    // its file.
    m_view.ClickRow(kFileList, RowOf("C.CSV"));
    EXPECT_EQ(m_view.SortIndicator(kFileList), FakeDialogView::SortMark{});

    using Names = std::vector<std::string>;
    struct Click {
        int column;
        Names names;
        FakeDialogView::SortMark indicator;
    };
    // One direction is shared by all columns and flips before each sort. It starts ascending, so
    // the four sorting clicks give descending, ascending, descending, ascending, whichever column
    // is clicked. The list runs in sequence, each step starting from the state the last one left.
    const Click clicks[] = {
        {2, {"B.CSV", "A.CSV", "C.CSV"}, {2, false}},  // size, descending
        {2, {"C.CSV", "A.CSV", "B.CSV"}, {2, true}},   // ascending
        {1, {"C.CSV", "B.CSV", "A.CSV"}, {1, false}},  // name, descending again
        {3, {"C.CSV", "A.CSV", "B.CSV"}, {3, true}},   // date, ascending
        // The "#" column does not sort and does not toggle.
        {0, {"C.CSV", "A.CSV", "B.CSV"}, {3, true}},
    };
    for (const Click& click : clicks) {
        m_view.ClickColumn(kFileList, click.column);
        EXPECT_EQ(ListedNames(), click.names) << click.column;
        EXPECT_EQ(m_view.SortIndicator(kFileList), click.indicator) << click.column;
    }

    // Numbers follow the new order, the selection and the entries follow the rows.
    EXPECT_EQ(m_view.GetCell(kFileList, 0, 0), "1");
    EXPECT_EQ(m_view.GetCell(kFileList, 2, 0), "3");
    // The last sort put C.CSV first, so the selection and the focus have moved from row 1 to row 0
    // with it.
    EXPECT_EQ(m_view.SelectedRows(kFileList), std::vector<int>{0});
    EXPECT_EQ(m_view.GetFocusedRow(kFileList), 0);
    // After sorting, a row number no longer has to be an index into m_dirData; the entry is
    // reached through the row's item data.
    EXPECT_EQ(m_window.m_dirData.GetAt(m_window.GetItemData(2)).m_strName, "B.CSV");

    // A new listing comes in the panel's order, which no header claims.
    m_view.Click(kRefresh);
    EXPECT_EQ(ListedNames(), (Names{"B.CSV", "C.CSV", "A.CSV"}));
    EXPECT_EQ(m_view.SortIndicator(kFileList), FakeDialogView::SortMark{});
}

// Each entry continues from the selection left by the one before, so the order of the typed texts
// is part of the test.
TEST_F(FileListWindow, TypingTheFirstLettersOfANameSelectsItsRow)
{
    qortest::RecordingPanel panel;
    panel.ListRaw({{"DATA2.CSV", 300, 2021, 3, 1, 10, 0, 0},
                   {"ALARMS.TXT", 100, 2021, 1, 1, 10, 0, 0},
                   {"DATA1.CSV", 200, 2021, 2, 1, 10, 0, 0},
                   {"BATCH.CSV", 200, 2021, 2, 1, 10, 0, 0}});
    Open(panel.Port());
    Connect();
    // The first "d" finds DATA2.CSV in row 0, and the second passes over ALARMS.TXT to DATA1.CSV
    // in row 2. The final "1" begins no name, so DATA1.CSV stays selected; a search in the "#"
    // column would have jumped to DATA2.CSV, which is numbered 1.
    struct Typed {
        const char* letters;
        const char* selected;
    };
    // Names, not the row numbers of the first column; the same letter again goes on to the
    // next name it begins.
    const Typed typed[] = {{"d", "DATA2.CSV"}, {"d", "DATA1.CSV"}, {"al", "ALARMS.TXT"}, {"data1", "DATA1.CSV"}, {"1", "DATA1.CSV"}};
    for (const Typed& t : typed) {
        m_view.TypeInList(kFileList, t.letters);
        // Exactly one row may be selected, so a match replaces the previous selection instead of
        // adding to it. This also guards the index used in the next check.
        ASSERT_EQ(m_view.SelectedRows(kFileList).size(), 1u) << t.letters;
        EXPECT_EQ(ListedNames()[static_cast<std::size_t>(m_view.SelectedRows(kFileList)[0])], t.selected) << t.letters;
        // The command buttons follow the selection, as after a click.
        EXPECT_TRUE(m_view.IsEnabled(kRename)) << t.letters;
    }
}
