// The real main window under X: its controls as the template gives them, a connection to the
// emulated panel with the rows in the virtual list, selection through real mouse clicks, the
// layout when the window grows, and a screenshot (main-window.png) beside the test program.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "resources/MainWindowTemplates.h"
#include "resources/ViewerTemplates.h"
#include "dialog/ui/ComboBoxBold.h"
#include "dialog/ui/MultiLineButton.h"
#include "dialog/ui/TextProgressCtrl.h"
#include "dialog/ui/VirtualListCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "tests/support/CardSim.h"
#include "tests/support/MemorySettingsStore.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/TempDir.h"
#include "tests/ui/GuiTestSupport.h"
#include "window/QorFileListDlg.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/statbox.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <filesystem>
#include <fstream>

using namespace qor::main_ids;
using qor::ui::CTemplateDialog;

using namespace qorguitest;

namespace {

// The window as it is on the screen, saved as a PNG beside the test program.
void SaveScreenshot(wxWindow* window, const wxString& name)
{
    // The copy is read from the screen, so the window must be on top and painted first. Ten rounds
    // of 20 ms give paint events about 200 ms to be handled before the pixels are read.
    window->Raise();
    window->Refresh();
    window->Update();
    for (int i = 0; i < 10; ++i) {
        wxMilliSleep(20);
        Flush();
    }
    // The rectangle is in screen coordinates, the same as the source position of the Blit, so
    // whatever covers the window at that moment ends up in the picture too.
    const wxRect area = window->GetScreenRect();
    wxBitmap shot(area.GetSize());
    wxMemoryDC memory(shot);
    wxScreenDC screen;
    memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    // A bitmap should not stay selected in a device context while it is used elsewhere, so it is
    // released before SaveFile.
    memory.SelectObject(wxNullBitmap);
    const wxString folder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    EXPECT_TRUE(shot.SaveFile(folder + "/" + name, wxBITMAP_TYPE_PNG));
}

// Fixture with a simulated card, a local folder and the real dialog. SetUp opens the window but
// does not connect, so a test that needs rows in the remote list presses kConnect first.
class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is static and outlives the fixture. A sort direction left by an earlier test
        // would turn round the rows that the tests address by index.
        CQorFileListDlg::s_bSortAscending = true;
        // Written out of name order, so A, B, C in the list shows that it was sorted. Sizes rise
        // with the names, which puts C.CSV first when the Size column is sorted downwards.
        m_card.Write("B.CSV", std::string(2000, 'b'));
        m_card.Write("A.CSV", std::string(1000, 'a'));
        m_card.Write("C.CSV", std::string(3000, 'c'));
        m_card.Write("\xE9t\xE9.TXT", "x");  // a name that is not UTF-8
        // The four files and this directory account for the five rows that the tests expect after
        // connecting.
        std::filesystem::create_directory(m_card.Path("SUB"));
        // The first letters differ, so a typed letter can pick one folder in the tree; "b" has to
        // land on Beta.
        for (const char* folder : {"Alpha", "Beta", "Gamma"}) std::filesystem::create_directory(m_disk / folder);
        std::ofstream(m_disk / "notes.txt") << "x";
        // Added before the window opens, because the panel box and the connect button are expected
        // to show this entry while there is no connection yet. The port comes from the running
        // simulator.
        m_shell.m_panelList.Add(CNameIpRec("Emulated panel", {127, 0, 0, 1}, m_card.Port()));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::MainWindowTemplate(), m_window);
        // Borrowed from the view, which stays the owner; the pointer must not be used once m_view
        // is reset.
        m_dialog = m_view->Window();
        WaitFor([&] { return m_dialog->IsShownOnScreen(); });
        Flush();
    }

    void TearDown() override
    {
        // The dialog goes first, while m_window, the shell and the simulator behind it still
        // exist. Flush then gives events left over from closing a turn.
        m_view.reset();
        Flush();
    }

    // Gives null both when no child has the id and when the child is of another class, so a check
    // against nullptr tests the id and the control type together.
    template <class T>
    T* Control(int id) const
    {
        return dynamic_cast<T*>(m_dialog->FindWindow(id));
    }

    qor::ui::CVirtualListCtrl* List() const { return Control<qor::ui::CVirtualListCtrl>(kFileList); }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The shell is built from the loader, store and prompts, and the window from the
    // shell, so these have to stand above their users.
    qortest::CardSim m_card;
    qortest::TempDir m_documents;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    // The tests never create this file in the fresh temporary folder, so the loader is given a
    // path at which nothing exists.
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    // The local tree shows one drive, this folder.
    qortest::TempDir m_disk;
    // The lambda captures the fixture and reads m_disk when it is called, so m_disk must be alive
    // for as long as the window may ask for its drives.
    CQorFileListDlg m_window{m_shell, [this] { return std::vector<DRIVE_ROOT>{{m_disk.Path(), "", qor::TreeIcon::Drive}}; }};
    // Declared after m_window, so that even without TearDown the view would be destroyed before
    // the window object it was opened with.
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    CTemplateDialog* m_dialog = nullptr;
};

}  // namespace

TEST_F(MainWindow, CarriesTheControlsOfItsTemplate)
{
    ASSERT_NE(m_dialog, nullptr);
    EXPECT_EQ(m_dialog->GetTitle(), "OLK Remote File Manager 1.1.12");
    EXPECT_TRUE(m_dialog->HasFlag(wxRESIZE_BORDER));
    EXPECT_TRUE(m_dialog->GetIcon().IsOk());
    // The size is asserted, not just expected, because the next line reads element 0.
    ASSERT_EQ(m_view->SystemMenu().size(), 1u);
    EXPECT_EQ(m_view->SystemMenu()[0].first, 16);

    struct Expected {
        int id;
        const char* label;
        bool shown;
    };
    // Labels and visibility as they stand before any connection. The connect button already
    // carries the address of the panel chosen in the box, and Cancel Transfer exists but is
    // hidden.
    const Expected buttons[] = {
        {kConnect, "Get\nFiles List From\n127.0.0.1", true},
        {kPanelListManager, "Panel List Manager", true},
        {kRefresh, "Refresh List from Remote", true},
        {kBrowse, "...", true},
        {kViewData, "View Selected File Data", true},
        {kDelete, "Delete Selected File(s)", true},
        {kRename, "Rename Selected File", true},
        {kBackupSelected, "Backup Selected CSV File(s)", true},
        {kBackupAll, "Backup All CSV Files", true},
        {kCopy, "Copy Selected Remote Files to Selected Folder on Local Computer\n>>", true},
        {kMove, "Move Selected Remote Files to Selected Folder on Local Computer\n>>", true},
        {kCancelTransfer, "Cancel Transfer", false},
        {qor::kIdHelp, "Help", true},
    };
    for (const Expected& b : buttons) {
        auto* button = Control<wxButton>(b.id);
        ASSERT_NE(button, nullptr) << b.id;
        // GetLabel is virtual, so this compares the full label, without the line breaks that
        // wrapping adds.
        EXPECT_EQ(button->GetLabel(), b.label) << b.id;
        EXPECT_EQ(button->IsShown(), b.shown) << b.id;
    }
    // The long labels wrap inside their buttons.
    EXPECT_NE(Control<qor::ui::CMultiLineButton>(kCopy), nullptr);
    // The qualified call goes past the override to the text the base button really draws. The
    // label has one line break of its own, before ">>", so a count above 1 proves that at least
    // one more came from wrapping.
    EXPECT_GT(Control<wxButton>(kCopy)->wxButton::GetLabel().Freq('\n'), 1u);

    // The transfer frame is created with the others but stays hidden until there is a transfer to
    // report.
    const Expected frames[] = {{kPanelGroup, "Select Panel from Panel List", true},
                               {kRemoteGroup, "Remote Panel Files", true},
                               {kLocalGroup, "Local Computer", true},
                               {kLastTransferGroup, "Last Transfer", false}};
    for (const Expected& f : frames) {
        auto* frame = Control<wxStaticBox>(f.id);
        ASSERT_NE(frame, nullptr) << f.id;
        EXPECT_EQ(frame->GetLabel(), f.label);
        EXPECT_EQ(frame->IsShown(), f.shown);
    }
    for (int id : {kMultiSelectHint, kFilterLabel, kLocalFolderLabel, kTransferFiles, kTransferName, kTransferBytes})
        EXPECT_NE(m_dialog->FindWindow(id), nullptr) << id;
    EXPECT_EQ(m_dialog->FindWindow(kFilterLabel)->GetLabel(), "Filter");
    EXPECT_EQ(Control<wxTextCtrl>(kFilter)->GetValue(), "*.*");
    EXPECT_NE(Control<wxTextCtrl>(kLocalFolder), nullptr);
    EXPECT_NE(Control<wxTreeCtrl>(kLocalTree), nullptr);
    EXPECT_NE(Control<CComboBoxBold>(kPanelCombo), nullptr);
    EXPECT_EQ(Control<CComboBoxBold>(kPanelCombo)->GetValue(), "127.0.0.1 -  Emulated panel");
    EXPECT_TRUE(Control<wxCheckBox>(kAutoCreateFolders)->IsShown());
    EXPECT_EQ(Control<wxCheckBox>(kAutoAddCsvExt)->GetLabel(), "Automatically add CSV extension to Local Files");
    // The progress bars exist from the start, hidden and at zero, so a transfer has to show them
    // and not create them.
    for (int id : {kOverallBar, kFileBar}) {
        auto* bar = Control<qor::ui::CTextProgressCtrl>(id);
        ASSERT_NE(bar, nullptr) << id;
        EXPECT_FALSE(bar->IsShown());
        EXPECT_EQ(bar->State().Text(), "0%");
    }

    ASSERT_NE(List(), nullptr);
    // A virtual list holds no rows itself; it asks for the text of a row when it needs it.
    // Multiple selection must stay on for the shift-click and Ctrl+A tests.
    EXPECT_TRUE(List()->IsVirtual());
    EXPECT_TRUE(List()->HasFlag(wxLC_HRULES));
    EXPECT_FALSE(List()->HasFlag(wxLC_SINGLE_SEL));
    ASSERT_EQ(List()->GetColumnCount(), 4);
    EXPECT_EQ(List()->GetItemCount(), 0);
    // IsThisEnabled reads the control's own flag and ignores whether a parent is disabled. With no
    // rows there is nothing for these commands to act on.
    for (int id : {kViewData, kDelete, kRename, kBackupSelected, kBackupAll, kCopy, kMove})
        EXPECT_FALSE(m_dialog->FindWindow(id)->IsThisEnabled()) << id;
}

// Escape closes an open panel list; only a second Escape reaches the window.
TEST_F(MainWindow, EscapeInTheOpenPanelListClosesOnlyTheList)
{
    auto* combo = Control<CComboBoxBold>(kPanelCombo);
    m_dialog->Raise();
    combo->SetFocus();
    combo->Popup();
    // The key must not be sent before the list is open, or the first Escape would go to the window
    // and close it.
    ASSERT_TRUE(WaitFor([&] { return combo->IsPopupShown(); }));
    wxUIActionSimulator user;
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !combo->IsPopupShown(); }));
    // Checked after the list has gone, when the first Escape has been dealt with.
    EXPECT_TRUE(m_dialog->IsShown());
    // Focus is put back on the box, so the second Escape starts from the same control as the first
    // and differs only in that the list is closed.
    combo->SetFocus();
    user.Char(WXK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !m_dialog->IsShown(); }));
}

TEST_F(MainWindow, ConnectsSelectsWithTheMouseAndFollowsTheWindowSize)
{
    Press(m_dialog, kConnect);
    Flush();
    // The message is streamed only when the assertion fails, so element 0 is not read from an
    // empty vector.
    ASSERT_TRUE(m_prompts.Messages().empty()) << m_prompts.Messages()[0].text;
    EXPECT_EQ(m_dialog->GetTitle(), "OLK Remote File Manager 1.1.12 : Emulated panel [ IP - 127.0.0.1 ]");
    EXPECT_TRUE(Control<CComboBoxBold>(kPanelCombo)->IsItemBold(0));
    EXPECT_EQ(Control<wxButton>(kConnect)->GetLabel(), "Refresh\nFiles List From\n127.0.0.1");
    // The wait cursor of the connection must have been released by the time the press returns.
    EXPECT_FALSE(wxIsBusy());
    // Column 1 holds the name and column 2 the size, so row 2 with "3000" is C.CSV.
    ASSERT_EQ(List()->GetItemCount(), 5);
    EXPECT_EQ(List()->GetItemText(0, 1), "A.CSV");
    EXPECT_EQ(List()->GetItemText(2, 2), "3000");
    // The card holds the single byte E9. Read as Latin-1 it is U+00E9, which is C3 A9 in UTF-8.
    EXPECT_EQ(List()->GetItemText(4, 1), wxString::FromUTF8("\xC3\xA9t\xC3\xA9.TXT"));  // read as Latin-1
    EXPECT_TRUE(m_dialog->FindWindow(kBackupAll)->IsThisEnabled());

    // A click on the first row, a shift-click on the third: three files, one command set.
    wxUIActionSimulator user;
    // Item rectangles are in the list's client coordinates and the simulator wants screen
    // coordinates. The point lies 30 pixels in from the left of the row and at half its height.
    const auto clickRow = [&](long row, int modifiers) {
        wxRect rect;
        List()->GetItemRect(row, rect);
        user.MouseMove(List()->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
        // Key code 0 with a modifier holds down just the modifier. It is released after the click,
        // or it would still be down for the input that follows.
        if (modifiers != 0) user.KeyDown(0, modifiers);
        user.MouseClick();
        if (modifiers != 0) user.KeyUp(0, modifiers);
    };
    m_dialog->Raise();
    clickRow(0, 0);
    // Rename needs exactly one file. Waiting here also makes sure that the first click has been
    // handled, since the shift-click extends the selection from that row.
    EXPECT_TRUE(WaitFor([&] { return m_dialog->FindWindow(kRename)->IsThisEnabled(); }));
    clickRow(2, wxMOD_SHIFT);
    // Rows 0 to 2 inclusive make three.
    EXPECT_TRUE(WaitFor([&] { return List()->GetSelectedItemCount() == 3; }));
    EXPECT_TRUE(WaitFor([&] { return !m_dialog->FindWindow(kRename)->IsThisEnabled(); }));
    EXPECT_TRUE(m_dialog->FindWindow(kDelete)->IsThisEnabled());
    EXPECT_TRUE(m_dialog->FindWindow(kBackupSelected)->IsThisEnabled());
    SaveScreenshot(m_dialog, "main-window.png");

    // Growing the window: the list stretches, the command buttons go down with the bottom
    // edge, the panel frame stays put.
    const wxRect list = List()->GetRect();
    const wxRect remove = m_dialog->FindWindow(kDelete)->GetRect();
    const wxRect panelFrame = m_dialog->FindWindow(kPanelGroup)->GetRect();
    const wxRect help = m_dialog->FindWindow(qor::kIdHelp)->GetRect();
    m_dialog->SetSize(m_dialog->GetSize() + wxSize(200, 120));
    // The list takes the whole 120 pixels of extra height. Waiting for that shows the new layout
    // has been applied before the other controls are measured.
    EXPECT_TRUE(WaitFor([&] { return List()->GetRect().height == list.height + 120; }));
    EXPECT_GT(List()->GetRect().width, list.width);
    EXPECT_EQ(m_dialog->FindWindow(kDelete)->GetRect().y, remove.y + 120);
    EXPECT_EQ(m_dialog->FindWindow(kDelete)->GetRect().width, remove.width);
    EXPECT_EQ(m_dialog->FindWindow(kPanelGroup)->GetRect(), panelFrame);
    // Help moves down by the full 120 but keeps its x, although the window also grew 200 wider.
    EXPECT_EQ(m_dialog->FindWindow(qor::kIdHelp)->GetRect(), wxRect(help.x, help.y + 120, help.width, help.height));
    EXPECT_GT(m_dialog->FindWindow(kLocalTree)->GetRect().GetRight(),
              m_dialog->FindWindow(kCopy)->GetRect().GetRight());
}

// Under a window manager the frame and title bar come around the window's client area; the
// template gives the client area, so the Help button keeps its margin above the bottom edge at
// every size, and the window does not shrink below the template.
TEST_F(MainWindow, UnderAWindowManagerTheControlsKeepTheirPlaceInTheClientArea)
{
    // The template is measured in dialog units, which depend on the font, so the expected size has
    // to be converted to pixels through the dialog itself.
    const wxSize templateClient = m_dialog->ConvertDialogToPixels(
        wxSize(qor::MainWindowTemplate().width, qor::MainWindowTemplate().height));
    ASSERT_EQ(m_dialog->GetClientSize(), templateClient);
    wxWindow* help = m_dialog->FindWindow(qor::kIdHelp);
    // GetBottom is the last pixel row inside the button, hence the extra 1. With a client height
    // of 300 and a button at y 270, 20 high, it is 289, and 300 - 289 - 1 leaves 10 rows free.
    const auto bottomMargin = [&] { return m_dialog->GetClientSize().y - help->GetRect().GetBottom() - 1; };
    const int margin = bottomMargin();
    ASSERT_GT(margin, 0);

    WindowManager manager;
    ASSERT_TRUE(manager.Started());
    // Without a frame the outer and client sizes are equal, so a difference tells that the window
    // manager has put its frame around the window.
    ASSERT_TRUE(WaitFor([&] { return m_dialog->GetSize() != m_dialog->GetClientSize(); })) << "no frame";
    Flush();
    EXPECT_EQ(m_dialog->GetClientSize(), templateClient);
    EXPECT_EQ(bottomMargin(), margin);

    // SetSize takes the outer size. The frame stays the same, so the client area must grow by the
    // same 150 by 90.
    m_dialog->SetSize(m_dialog->GetSize() + wxSize(150, 90));
    EXPECT_TRUE(WaitFor([&] { return m_dialog->GetClientSize() == templateClient + wxSize(150, 90); }));
    Flush();
    EXPECT_EQ(bottomMargin(), margin);
    Screenshot("main-window-framed", m_dialog);

    m_dialog->SetSize(wxSize(200, 150));
    // The result is left unchecked on purpose: when the minimum size holds, this wait runs out. It
    // gives a wrong shrink time to appear before the checks below.
    WaitFor([&] { return m_dialog->GetClientSize().y < templateClient.y; });
    EXPECT_GE(m_dialog->GetClientSize().x, templateClient.x);
    EXPECT_GE(m_dialog->GetClientSize().y, templateClient.y);
    EXPECT_EQ(bottomMargin(), margin);
}

// The keys of the remote list and the local tree, pressed through the display server, and the
// sorted column's header showing the direction.
TEST_F(MainWindow, TheRemoteListAndTheLocalTreeTakeTheirKeys)
{
    Press(m_dialog, kConnect);
    Flush();
    ASSERT_EQ(List()->GetItemCount(), 5);
    // Looks for the focused row, which is not the same as a selected one: after Ctrl+A five rows
    // are selected but one has the focus. Without a focused row it returns an empty string.
    const auto focusedName = [&] {
        const long row = List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        return row < 0 ? std::string() : List()->GetItemText(row, 1).utf8_string();
    };
    const auto enabled = [&](int id) { return m_dialog->FindWindow(id)->IsThisEnabled(); };
    wxUIActionSimulator user;
    m_dialog->Raise();
    List()->SetFocus();
    // The focus may sit on an inner window of the list control, so the test accepts a descendant
    // as well.
    ASSERT_TRUE(WaitFor([&] { return List()->IsDescendant(wxWindow::FindFocus()); }));

    struct Case {
        const char* what;
        int key;
        int modifiers;
        std::string focused;
        int selected;
        bool rename;  // the command buttons follow, as after clicks
    };
    // The cases form a chain, each starting from the state the one before left. Down reaches B.CSV
    // because Home went to A.CSV, and the letter c has to reduce the five rows selected by Ctrl+A
    // to one.
    const Case cases[] = {
        {"Home", WXK_HOME, 0, "A.CSV", 1, true},
        {"Down", WXK_DOWN, 0, "B.CSV", 1, true},
        {"End", WXK_END, 0, "\xC3\xA9t\xC3\xA9.TXT", 1, true},
        {"Ctrl+A", 'a', wxMOD_CONTROL, "\xC3\xA9t\xC3\xA9.TXT", 5, false},
        {"a name's first letter", 'c', 0, "C.CSV", 1, true},
        {"Page Up", WXK_PAGEUP, 0, "A.CSV", 1, true},
    };
    for (const Case& c : cases) {
        user.Char(c.key, c.modifiers);
        // Focus, selection count and Rename are waited for together, because the buttons may
        // follow the selection a little later.
        EXPECT_TRUE(WaitFor([&] {
            return focusedName() == c.focused && List()->GetSelectedItemCount() == c.selected && enabled(kRename) == c.rename;
        })) << c.what << ": " << focusedName() << ", " << List()->GetSelectedItemCount() << " selected";
    }
    EXPECT_TRUE(enabled(kDelete));

    // A click on the Size header sorts downwards first, and the header says so.
    EXPECT_EQ(List()->GetSortIndicator(), -1);
    // The header click is sent as an event and not with the mouse. Columns count from 0, so 2 is
    // Size, and the largest file, C.CSV with 3000 bytes, must come first.
    wxListEvent header(wxEVT_LIST_COL_CLICK, kFileList);
    header.SetEventObject(List());
    header.m_col = 2;
    List()->GetEventHandler()->ProcessEvent(header);
    EXPECT_EQ(List()->GetItemText(0, 1), "C.CSV");
    EXPECT_EQ(List()->GetSortIndicator(), 2);
    EXPECT_FALSE(List()->IsAscendingSortIndicator());

    // The tree: each key moves the selection, the folder box follows it, and Right opens a
    // folder as its expand button does.
    auto* tree = Control<wxTreeCtrl>(kLocalTree);
    tree->SetFocus();
    ASSERT_TRUE(WaitFor([&] { return tree->IsDescendant(wxWindow::FindFocus()); }));
    // A tree without a selection gives an empty string, so the wait below goes on and does not
    // touch an invalid item.
    const auto selected = [&] {
        const wxTreeItemId item = tree->GetSelection();
        return item.IsOk() ? tree->GetItemText(item).utf8_string() : std::string();
    };
    const auto box = [&] { return Control<wxTextCtrl>(kLocalFolder)->GetValue().utf8_string(); };
    const std::string disk = m_disk.Path().string();
    struct TreeCase {
        const char* what;
        int key;
        std::string selected;
        std::string box;
    };
    // These steps also build on each other. Right must open the drive before Down can reach Alpha.
    // On notes.txt the box shows the folder that holds the file, and b then has to go round from
    // the last item to Beta.
    const TreeCase treeCases[] = {
        {"Home", WXK_HOME, disk, disk},
        {"Right", WXK_RIGHT, disk, disk},
        {"Down", WXK_DOWN, "Alpha", (m_disk / "Alpha").string()},
        {"End", WXK_END, "notes.txt", disk},
        {"a name's first letter", 'b', "Beta", (m_disk / "Beta").string()},
        {"Up", WXK_UP, "Alpha", (m_disk / "Alpha").string()},
    };
    for (const TreeCase& c : treeCases) {
        user.Char(c.key);
        EXPECT_TRUE(WaitFor([&] { return selected() == c.selected && box() == c.box; }))
            << c.what << ": " << selected() << ", " << box();
    }
}

// A file dropped on the window through its drop target: the drop is answered at once and the
// viewer opens after it, on the file, with its place on the Read Data page. A window disabled
// under another takes no drop.
TEST_F(MainWindow, AFileDroppedOnTheWindowOpensInTheViewerAfterTheDrop)
{
    const std::filesystem::path log = m_disk / "LOG.CSV";
    std::ofstream(log, std::ios::binary) << "Date,Time,Level\n10/08/2019,06:35:28,1.5\n10/08/2019,06:35:38,1.6\n";
    auto* target = dynamic_cast<wxFileDropTarget*>(m_dialog->GetDropTarget());
    ASSERT_NE(target, nullptr);

    std::string title;
    std::string location;
    wxTimer closer;
    // The timer watches for the viewer, notes what it shows and closes it, so the test can go on
    // even if the viewer runs its own event loop.
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* sheet = dynamic_cast<CTemplateDialog*>(w);
            // Found by its template id, so the main window and other dialogs are passed over, as
            // is a sheet that is not shown yet.
            if (sheet == nullptr || sheet->Template().id != qor::FileDataSheetTemplate().id || !sheet->IsShown()) continue;
            title = sheet->GetTitle().utf8_string();
            // The path is noted only if its box is visible on the screen, which it is not when
            // another page of the sheet is in front.
            if (auto* path = dynamic_cast<wxTextCtrl*>(sheet->FindWindow(qor::read_page_ids::kLocation));
                path != nullptr && path->IsShownOnScreen())
                location = path->GetValue().utf8_string();
            // Stopped before Cancel is pressed, so that no further tick acts on a sheet that is
            // closing.
            closer.Stop();
            Press(sheet, qor::kIdCancel);
        }
    });
    closer.Start(20);
    wxArrayString files;
    files.Add(wxString(log.string()));
    EXPECT_TRUE(target->OnDropFiles(10, 10, files));
    // No title has been noted when the call returns, so the viewer cannot have been found and
    // closed during the drop.
    EXPECT_TRUE(title.empty()) << "the viewer ran inside the drop";
    EXPECT_TRUE(WaitFor([&] { return !title.empty(); }));
    EXPECT_EQ(title, "Data from LOG.CSV");
    EXPECT_EQ(location, log.string());
    EXPECT_TRUE(m_prompts.Messages().empty());

    m_dialog->Disable();
    // The same call that was accepted above is refused while the window is disabled.
    EXPECT_FALSE(target->OnDropFiles(10, 10, files));
    m_dialog->Enable();
}

// Ctrl+O reaches the window from its controls: the chooser it opens is asked for each time.
TEST_F(MainWindow, TakesCtrlOFromItsControls)
{
    wxUIActionSimulator user;
    std::size_t asked = 0;
    for (const int id : {kFilter, kFileList, kLocalTree, kConnect}) {
        wxWindow* control = m_dialog->FindWindow(id);
        ASSERT_NE(control, nullptr) << id;
        control->SetFocus();
        ASSERT_TRUE(WaitFor([&] { return control->IsDescendant(wxWindow::FindFocus()) || wxWindow::FindFocus() == control; }))
            << id;
        // Queues an empty answer, as from a chooser that was cancelled, so no file is opened and
        // the next control starts from the same state.
        m_prompts.ChooseNext(std::nullopt);
        user.Char('o', wxMOD_CONTROL);
        EXPECT_TRUE(WaitFor([&] { return m_prompts.ChooserTitles().size() == asked + 1; })) << "Ctrl+O in control " << id;
        // Read again and not just counted up, so a control that fails does not shift the number
        // expected for the ones after it.
        asked = m_prompts.ChooserTitles().size();
    }
}
