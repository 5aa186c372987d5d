// "View Selected File Data" in the main window against the emulated panel: its refusals, a
// file that is no data log or that the panel refuses, and the viewer on a data log with the
// remote file closed once the viewer is. And the viewer on a file of this computer named when
// the program starts.

#include "card/CardFileAccess.h"
#include "resources/MainWindowTemplates.h"
#include "resources/PanelListTemplates.h"
#include "resources/ViewerTemplates.h"
#include "tests/window/FileListFixture.h"
#include "tests/window/RecordingPanel.h"
#include "transfer/LocalFolderPane.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>

using namespace qor::main_ids;
using qortest::FakeDialogView;
using qortest::FileListWindow;
using qortest::RecordingPanel;

namespace {

// A valid data log: the header starts with date and time, and each of the three records is 24
// bytes long with its newline. The viewer therefore shows the record set as "(1 - 3)".
constexpr const char* kLog =
    "Date,Time,Level\n"
    "10/08/2019,06:35:28,1.5\n"
    "10/08/2019,06:35:38,1.6\n"
    "10/08/2019,06:35:48,1.7\n";

void FillCard(const RecordingPanel& panel)
{
    panel.Write("LOG1.CSV", kLog);
    panel.Write("LOG2.CSV", kLog);
    // Has a header and records of one length, but the time stands before the date, which is enough
    // to make it no data log.
    panel.Write("NOTE.TXT", "Time,Date,Level\n1,2,3\n4,5,6\n");
    // The length 14 is given because the bytes contain NULs, which would otherwise cut the string
    // short.
    panel.Write("PIC.BMP", std::string("BM\x36\x10\0\0\0\0\0\0\x36\0\0\0", 14) + std::string(300, '\xff'));
    panel.Write("EMPTY.CSV", "");
    std::filesystem::create_directory(panel.Path("SUB"));
}

class ViewSelectedFileData : public FileListWindow {
protected:
    void SetUp() override
    {
        // The card is filled before the window connects, so that the listing fetched on connecting
        // already contains these files.
        FillCard(m_panel);
        Open(m_panel.Port());
        Connect();
        ASSERT_TRUE(IsConnected());
        // Drops whatever was recorded while opening and connecting, so tests count just the
        // messages they cause.
        m_prompts.Clear();
    }

    RecordingPanel m_panel;
};

TEST_F(ViewSelectedFileData, RefusesAnythingButOneFile)
{
    struct Case {
        std::vector<std::string> selection;
        const char* message;
    };
    // An empty file gets the same answer as a folder, so the last case expects the directory
    // message for EMPTY.CSV.
    const Case cases[] = {
        {{}, "Select Remote File to view data."},
        {{"LOG1.CSV", "LOG2.CSV"}, "Select only one Remote File to view data."},
        {{"SUB"}, "Select Remote File not Directory."},
        {{"EMPTY.CSV"}, "Select Remote File not Directory."},
    };
    for (const Case& c : cases) {
        // A click below the last row clears the selection left by the previous case. The names are
        // then added with Ctrl+click, and an empty list leaves nothing selected.
        m_view.ClickBelowRows(kFileList);
        for (const std::string& name : c.selection) m_view.CtrlClickRow(kFileList, RowOf(name));
        m_prompts.Clear();
        m_panel.ClearRequests();
        // The button is disabled for all of these; the handler refuses all the same.
        EXPECT_FALSE(m_view.IsEnabled(kViewData));
        // Calls the handler directly, because a click on the disabled button would not reach it.
        m_window.OnCommand(kViewData);
        ASSERT_EQ(m_prompts.Messages().size(), 1u) << c.message;
        EXPECT_EQ(m_prompts.Messages()[0].text, c.message);
        EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
        // The refusal is decided from the listing alone, before anything is asked of the panel.
        EXPECT_TRUE(m_panel.Requests().empty()) << c.message;
    }
    EXPECT_TRUE(m_view.ModalsRun().empty());
}

TEST_F(ViewSelectedFileData, DoesNothingWithoutAConnectedPanel)
{
    Select({"LOG1.CSV"});
    m_window.Disconnect();
    m_panel.ClearRequests();
    m_window.OnCommand(kViewData);
    // Unlike a wrong selection, a missing connection is passed over in silence: no message, no
    // request and no viewer.
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_TRUE(m_panel.Requests().empty());
    EXPECT_TRUE(m_view.ModalsRun().empty());
}

TEST_F(ViewSelectedFileData, AFileThatIsNoDataLogOpensNothingAndSaysWhy)
{
    for (const std::string name : {"NOTE.TXT", "PIC.BMP"}) {
        Select({name});
        m_prompts.Clear();
        // Cleared for each file, so the single close command counted below belongs to this file.
        m_panel.ClearRequests();
        m_view.Click(kViewData);
        EXPECT_EQ(m_prompts.OnlyMessage(), name + " is not a data-log file: it needs a header line starting with date "
                                                 "and time, then records of one length.");
        EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
        EXPECT_TRUE(m_view.ModalsRun().empty());
        // The file has to be opened and read to find out that it is no data log; the close must
        // follow even though no viewer opens.
        EXPECT_EQ(m_panel.FileCommands(CCardFileAccess::kFileClose).size(), 1u);
    }
}

TEST_F(ViewSelectedFileData, AFileThePanelRefusesShowsTheReadersMessageWithThePanelsReason)
{
    Select({"LOG1.CSV"});
    // Set up before the click, so the open command sent by the viewer's reader is the one that
    // fails.
    m_panel.FailFileCommand(CCardFileAccess::kFileOpen, 24);
    m_view.Click(kViewData);
    const std::string text = m_prompts.OnlyMessage();
    // Only the start of the text and the error code are fixed here; the wording between them is
    // left open.
    EXPECT_TRUE(text.starts_with("Unable to open file LOG1.CSV\nFile System Error.\n")) << text;
    EXPECT_NE(text.find("Error Code: 24"), std::string::npos) << text;
    EXPECT_EQ(m_prompts.Messages()[0].icon, qor::MessageIcon::Error);
    EXPECT_TRUE(m_view.ModalsRun().empty());
}

TEST_F(ViewSelectedFileData, OpensTheViewerOnTheFileAndClosesItAfterwards)
{
    Select({"LOG1.CSV"});
    m_panel.ClearRequests();
    // Counts close commands at the moment the viewer is up, which shows that the remote file stays
    // open for as long as the viewer may read from it.
    std::size_t closedWhileOpen = 0;
    m_view.OnNextModal([&](FakeDialogView& sheet) {
        EXPECT_EQ(sheet.GetTitle(), "Data from LOG1.CSV");
        EXPECT_EQ(sheet.GetActivePage(qor::sheet_ids::kTabControl), 0);
        FakeDialogView* page = sheet.Page(qor::sheet_ids::kTabControl, 0);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->GetText(qor::read_page_ids::kRecordSet), "(1 - 3)");
        // A file on the panel has no path on this computer, so the location and its label are
        // hidden. The viewer on a local file shows them.
        EXPECT_FALSE(page->IsShown(qor::read_page_ids::kLocation));
        EXPECT_FALSE(page->IsShown(qor::read_page_ids::kLocationLabel));
        closedWhileOpen = m_panel.FileCommands(CCardFileAccess::kFileClose).size();
        // Ends the viewer. Without it the modal call, and with it the click on the button below,
        // would not return.
        sheet.Click(qor::kIdCancel);
    });
    m_view.Click(kViewData);
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::FileDataSheetTemplate().id});
    EXPECT_TRUE(m_prompts.Messages().empty());
    EXPECT_EQ(closedWhileOpen, 0u);
    const auto opens = m_panel.FileCommands(CCardFileAccess::kFileOpen);
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].Texts().back(), "LOG1.CSV");
    EXPECT_EQ(m_panel.FileCommands(CCardFileAccess::kFileClose).size(), 1u);
    // The close is the last thing sent, so nothing reads from the file after it.
    EXPECT_EQ(m_panel.Requests().back().SubCommand(), CCardFileAccess::kFileClose);
}

// QorFileManager PATH, with an empty panel list: the viewer on the file comes first, then the
// Panel List Manager that an empty list opens; a file that is no data log says why instead.
class StartFile : public FileListWindow {
protected:
    // What the viewer showed, copied out while it was open, since its pages can't be read after
    // the dialog has ended. All fields stay empty if no viewer appeared.
    struct Shown {
        std::string title;
        std::string recordSet;
        std::string location;  // empty while hidden

        bool operator==(const Shown&) const = default;
    };

    // Starts the window with `content` as the file to view; what the viewer shows when it opens.
    Shown Start(const std::string& name, const std::string& content, bool viewer)
    {
        const std::filesystem::path file = m_disk / name;
        std::ofstream(file, std::ios::binary) << content;
        // Has to come before Open; the viewer is then started from the work that the window defers
        // until it is up.
        m_window.ViewFileAtStart(file);
        Shown shown;
        // Handlers are used up in the order of the dialogs. If none is expected for the viewer,
        // none may be queued, or it would be spent on the Panel List Manager.
        if (viewer)
            m_view.OnNextModal([&](FakeDialogView& sheet) {
                shown.title = sheet.GetTitle();
                if (FakeDialogView* page = sheet.Page(qor::sheet_ids::kTabControl, 0)) {
                    shown.recordSet = page->GetText(qor::read_page_ids::kRecordSet);
                    // Both the value and its label must be visible for the location to count, so a
                    // half-hidden pair fails the comparison.
                    if (page->IsShown(qor::read_page_ids::kLocation) && page->IsShown(qor::read_page_ids::kLocationLabel))
                        shown.location = page->GetText(qor::read_page_ids::kLocation);
                }
                sheet.Click(qor::kIdCancel);
            });
        // The panel list is empty, so the manager opens on its own and has to be cancelled for
        // RunDeferred to return.
        m_view.OnNextModal([](FakeDialogView& manager) { manager.Click(qor::kIdCancel); });
        m_view.Open(m_window);
        m_view.RunDeferred();
        return shown;
    }
};

TEST_F(StartFile, TheViewerOnAFileOfThisComputerComesBeforeThePanelListManager)
{
    // A local file shows its full path as the location, in contrast to a file on the panel.
    EXPECT_EQ(Start("LOG.CSV", kLog, true), (Shown{"Data from LOG.CSV", "(1 - 3)", (m_disk / "LOG.CSV").string()}));
    EXPECT_EQ(m_view.ModalsRun(),
              (std::vector<int>{qor::FileDataSheetTemplate().id, qor::PanelListManagerTemplate().id}));
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(StartFile, AFileThatIsNoDataLogSaysWhyAndTheWindowGoesOn)
{
    Start("NOTES.TXT", "one\ntwo\nthree\n", false);
    // The manager is still opened after the refusal, so a bad start file does not stop the
    // window's normal start.
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::PanelListManagerTemplate().id});
    ASSERT_EQ(m_prompts.Messages().size(), 1u);
    EXPECT_EQ(m_prompts.Messages()[0].text,
              (m_disk / "NOTES.TXT").string() +
                  " is not a data-log file: it needs a header line starting with date and time, then records of one length.");
}

// The local tree's pop-up menu on a file: "View File Data" opens the viewer on it; Open stays first.
class LocalTreeViewData : public FileListWindow {};

TEST_F(LocalTreeViewData, TheMenuOfAFileOpensTheViewerOnIt)
{
    std::ofstream(m_disk / "LOG.CSV", std::ios::binary) << kLog;
    // Set before Open, so the tree opens down to this folder and the file in it can be found as an
    // item.
    m_shell.PathToSystemFolder = m_disk.Path().string();
    // Port 1 has no panel behind it and Connect is not called: viewing a local file works without
    // a connection.
    Open(1);
    const int tree = local_folder_ids::kTree;
    const qor::TreeItem file = m_view.TreeItemAt(tree, {m_disk.Path().string(), "LOG.CSV"});
    ASSERT_NE(file, qor::kNoTreeItem);
    std::string title;
    m_view.OnNextModal([&](FakeDialogView& sheet) {
        title = sheet.GetTitle();
        sheet.Click(qor::kIdCancel);
    });
    m_view.ChooseFromNextMenu(local_folder_ids::kViewLocalFileData);
    m_view.RightClickTreeItem(tree, file);
    ASSERT_FALSE(m_view.MenusShown().empty());
    EXPECT_EQ(m_view.MenusShown().back(), (std::vector<std::string>{"Open", "View File Data"}));
    EXPECT_EQ(title, "Data from LOG.CSV");
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::FileDataSheetTemplate().id});
    EXPECT_TRUE(m_prompts.Messages().empty());
    // The viewer is the window's own. The file was not also handed to the system to open, which is
    // what the menu's first entry does.
    EXPECT_TRUE(m_prompts.OpenedFiles().empty());
}

// Ctrl+O asks for a file of this computer in the local folder and shows it in the viewer; a
// chooser closed without a file does nothing.
TEST_F(LocalTreeViewData, CtrlOChoosesAFileAndOpensTheViewerOnIt)
{
    std::ofstream(m_disk / "LOG.CSV", std::ios::binary) << kLog;
    m_shell.PathToSystemFolder = m_disk.Path().string();
    Open(1);
    std::string title;
    m_view.OnNextModal([&](FakeDialogView& sheet) {
        title = sheet.GetTitle();
        sheet.Click(qor::kIdCancel);
    });
    m_prompts.ChooseNext(m_disk / "LOG.CSV");
    // Lower case here and upper case further down: the shortcut is accepted with either letter.
    m_view.PressCtrl('o');
    EXPECT_EQ(title, "Data from LOG.CSV");
    EXPECT_EQ(m_prompts.ChooserTitles(), std::vector<std::string>{"Open Data Log"});
    // The chooser starts in the folder currently selected in the local tree.
    EXPECT_EQ(m_prompts.ChooserStarts(), std::vector<std::filesystem::path>{m_disk.Path()});
    EXPECT_EQ(m_prompts.ChooserFilters(), std::vector<std::string>{"Data logs (*.csv)|*.csv;*.CSV|All files|*"});

    m_prompts.ChooseNext(std::nullopt);
    m_view.PressCtrl('O');
    // Still the one viewer from the first Ctrl+O; the closed chooser added neither a dialog nor a
    // message.
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::FileDataSheetTemplate().id});
    EXPECT_TRUE(m_prompts.Messages().empty());
}

// A file dropped on the window opens in the viewer; several files at once, or a folder, say why
// not; a window that is busy under another window takes no drop.
TEST_F(LocalTreeViewData, AFileDroppedOnTheWindowOpensTheViewerOnIt)
{
    std::ofstream(m_disk / "LOG.CSV", std::ios::binary) << kLog;
    std::filesystem::create_directory(m_disk / "LOGS");
    Open(1);
    std::string title;
    m_view.OnNextModal([&](FakeDialogView& sheet) {
        title = sheet.GetTitle();
        sheet.Click(qor::kIdCancel);
    });
    // The return value tells whether the window took the drop, not whether a viewer opened: the
    // two refused drops below also return true.
    EXPECT_TRUE(m_view.DropFiles({m_disk / "LOG.CSV"}));
    EXPECT_EQ(title, "Data from LOG.CSV");
    EXPECT_EQ(m_view.ModalsRun(), std::vector<int>{qor::FileDataSheetTemplate().id});
    EXPECT_TRUE(m_prompts.Messages().empty());

    // The same file twice still counts as two, since the number of dropped paths decides and not
    // whether they differ.
    EXPECT_TRUE(m_view.DropFiles({m_disk / "LOG.CSV", m_disk / "LOG.CSV"}));
    EXPECT_TRUE(m_view.DropFiles({m_disk / "LOGS"}));
    ASSERT_EQ(m_prompts.Messages().size(), 2u);
    EXPECT_EQ(m_prompts.Messages()[0].text, "Drop one data-log file at a time to view its data.");
    const std::string folder = (m_disk / "LOGS").string();
    EXPECT_EQ(m_prompts.Messages()[1].text, "Unable to open file " + folder + "\n" + folder + " is a folder, not a file.");
    // The count remains at the viewer from the first drop, so neither refusal opened another.
    EXPECT_EQ(m_view.ModalsRun().size(), 1u);

    // Stands in for a window covered by a modal one. The same file that opened before is now
    // turned down, and no dialog is run.
    m_view.EnableWindow(false);
    EXPECT_FALSE(m_view.DropFiles({m_disk / "LOG.CSV"}));
    EXPECT_EQ(m_view.ModalsRun().size(), 1u);
}

}  // namespace
