// Copy in the real main window under X against the emulated panel: screenshots of the progress
// during the run and of the status box after it (screenshots/ beside the test program), a real
// mouse click on Cancel Transfer heard while the run goes on, and the local tree afterwards.

#include "app/AppShell.h"
#include "app/ProgramLoader.h"
#include "resources/MainWindowTemplates.h"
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
#include <wx/evtloop.h>
#include <wx/statbox.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>

using namespace qor::main_ids;

using namespace qorguitest;

namespace {

namespace fs = std::filesystem;
using qor::ui::CTextProgressCtrl;

// Calls a function every few milliseconds; during a run it fires only from the one event that
// each progress update dispatches.
class Ticker final : public wxTimer {
public:
    // The timer starts with the object, every 20 ms, and m_tick is already set by then. The tests
    // pass lambdas that refer to their local variables, so they stop the ticker once the run has
    // returned.
    explicit Ticker(std::function<void()> tick) : m_tick(std::move(tick)) { Start(20); }
    void Notify() override { m_tick(); }

private:
    std::function<void()> m_tick;
};

// Leaves SetUp connected, with all three card files selected and Copy enabled, so a test can start
// a run at once. Replies are slowed down last, so that connecting and selecting stay quick.
class MainWindowTransfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CQorFileListDlg::s_bSortAscending = true;
        m_card.Write("A.CSV", std::string(30000, 'a'));
        // More than three times the size of its neighbours, so the ticker has time to catch the
        // run in the middle of the second file, with one file done and one still to come.
        m_card.Write("B.CSV", std::string(100000, 'b'));
        m_card.Write("C.CSV", std::string(30000, 'c'));
        m_shell.m_panelList.Add(CNameIpRec("Emulated panel", {127, 0, 0, 1}, m_card.Port()));
        // Must be set before the window opens; the wait below checks that the local folder box
        // took it over.
        m_shell.PathToSystemFolder = m_target.Path().string();
        // A folder the user keeps in the target folder.
        fs::create_directories(m_target / "Old" / "Inner");
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::MainWindowTemplate(), m_window);
        m_dialog = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_dialog->IsShownOnScreen(); }));
        ASSERT_TRUE(WaitFor([&] { return Text(kLocalFolder) == m_target.Path().string(); }));

        Press(kConnect);
        ASSERT_TRUE(m_prompts.Messages().empty()) << m_prompts.Messages()[0].text;
        auto* list = dynamic_cast<qor::ui::CVirtualListCtrl*>(m_dialog->FindWindow(kFileList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetItemCount(), 3);
        // All three rows, with the mouse: a click and a shift-click.
        m_dialog->Raise();
        // The first click is plain and selects row 0; the second, with Shift held, extends the
        // selection to row 2, which makes three.
        for (long row : {0L, 2L}) {
            wxRect rect;
            list->GetItemRect(row, rect);
            m_user.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
            if (row > 0) m_user.KeyDown(0, wxMOD_SHIFT);
            m_user.MouseClick();
            if (row > 0) m_user.KeyUp(0, wxMOD_SHIFT);
        }
        ASSERT_TRUE(WaitFor([&] { return list->GetSelectedItemCount() == 3 && Enabled(kCopy); }));
        // Slow enough replies that a run lasts a few seconds.
        m_card.Server().SetFaults({.replyDelay = std::chrono::milliseconds(3)});
    }

    void TearDown() override
    {
        // The window is taken down while the objects it works with are still alive; m_dialog is
        // not valid after this.
        m_view.reset();
        Flush();
    }

    // As the program does, from inside the window's event loop: the run dispatches from it.
    void PressInLoop(int id)
    {
        // The loop is never run, just made the active one, so that code which dispatches events
        // through the active loop finds one. The activator puts the former loop back when the
        // function ends.
        wxGUIEventLoop loop;
        wxEventLoopActivator active(&loop);
        Press(id);
    }

    // Sends the click straight to the button, so the call returns when the handler has finished,
    // for Copy after the whole run. A failed ASSERT leaves this function but not the test that
    // called it.
    void Press(int id)
    {
        auto* button = dynamic_cast<wxButton*>(m_dialog->FindWindow(id));
        ASSERT_NE(button, nullptr) << id;
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }

    std::string Text(int id) const { return m_view->GetText(id); }
    bool Enabled(int id) const { return m_dialog->FindWindow(id)->IsThisEnabled(); }
    bool Shown(int id) const { return m_dialog->FindWindow(id)->IsShown(); }
    CTextProgressCtrl* Bar(int id) const { return dynamic_cast<CTextProgressCtrl*>(m_dialog->FindWindow(id)); }

    // Built from top to bottom and destroyed in reverse: m_target and the shell have to outlive
    // m_window, whose lambda reads the target folder, and the view goes before the window.
    qortest::CardSim m_card;
    qortest::TempDir m_target;
    qortest::TempDir m_documents;
    qortest::MemorySettingsStore m_store;
    qortest::ScriptedPrompts m_prompts;
    CProgramLoader m_loader{2, m_documents / "no-version.txt"};
    CAppShell m_shell{m_loader, m_store, m_prompts, m_documents.Path()};
    CQorFileListDlg m_window{m_shell,
                             [this] { return std::vector<DRIVE_ROOT>{{m_target.Path(), "", qor::TreeIcon::Drive}}; }};
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    qor::ui::CTemplateDialog* m_dialog = nullptr;
    wxUIActionSimulator m_user;
};

}  // namespace

TEST_F(MainWindowTransfer, CopyShowsItsProgressAndThenItsStatus)
{
    bool shot = false;
    bool controlsDisabled = false;
    bool barsShown = false;
    std::string filesText;
    Ticker ticker([&] {
        // Waits for the second file with its bar at 30 or more, and works once. If no tick falls
        // into that stretch, shot stays false and the test fails after the run.
        if (shot || Text(kTransferName) != "Tranferring B.CSV..." || Bar(kFileBar)->State().GetPos() < 30) return;
        // Set before the rest, so a tick that arrives while the screenshot is taken finds the work
        // done.
        shot = true;
        // The state is stored here and checked after the run. During a transfer the local folder
        // box and Cancel Transfer stay enabled while the lists and the other buttons tested are
        // off.
        controlsDisabled = !Enabled(kConnect) && !Enabled(kFileList) && !Enabled(kCopy) && !Enabled(kLocalTree) &&
                           Enabled(kLocalFolder) && Enabled(kCancelTransfer);
        barsShown = Shown(kOverallBar) && Shown(kFileBar) && Shown(kCancelTransfer) && Shown(kLastTransferStatus);
        filesText = Text(kTransferFiles);
        Screenshot("main-window-transfer-progress", m_dialog);
    });
    // Answers are queued ahead, because PressInLoop does not return until the run is over. A copy
    // asks one question.
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    PressInLoop(kCopy);
    ticker.Stop();

    // One message in all means the question at the start and no error after it.
    ASSERT_EQ(m_prompts.Messages().size(), 1u) << m_prompts.Messages().back().text;
    ASSERT_TRUE(shot);
    EXPECT_TRUE(controlsDisabled);
    EXPECT_TRUE(barsShown);
    // The text was noted while B.CSV was being copied, so it counts 2 of 3; the two spaces at the
    // end belong to it.
    EXPECT_EQ(filesText, "Tranferring files 2 of 3...  ");
    EXPECT_EQ(fs::file_size(m_target / "A.CSV"), 30000u);
    EXPECT_EQ(fs::file_size(m_target / "B.CSV"), 100000u);
    EXPECT_EQ(fs::file_size(m_target / "C.CSV"), 30000u);

    Flush();
    EXPECT_FALSE(Shown(kCancelTransfer) || Shown(kOverallBar) || Shown(kFileBar));
    EXPECT_EQ(dynamic_cast<wxStaticBox*>(m_dialog->FindWindow(kLastTransferGroup))->GetLabel(), "Last Tranfer");
    // Only the last line of the status is compared; the whole text is printed if it does not
    // match.
    EXPECT_TRUE(Text(kLastTransferStatus).ends_with("\n   Status: Sucess")) << Text(kLastTransferStatus);
    EXPECT_TRUE(Enabled(kConnect) && Enabled(kLocalTree));
    EXPECT_FALSE(wxIsBusy());
    // Buttons enabled again repaint only after a few rounds of events.
    for (int i = 0; i < 30; ++i) {
        wxMilliSleep(10);
        Flush();
    }
    Screenshot("main-window-transfer-status", m_dialog);
}

// The pointer over Cancel Transfer drops the wait cursor; a click there is heard and stops the run.
TEST_F(MainWindowTransfer, AMouseClickOnCancelTransferStopsTheRun)
{
    bool pointerMoved = false;
    bool clicked = false;
    bool busyBeforeMoving = false;
    bool arrowOverCancel = false;
    // Works in two steps on different ticks, since the program has to dispatch the pointer
    // movement before it can react to it. The first tick moves the pointer, and a later one clicks
    // once the view reports it over the button.
    Ticker ticker([&] {
        if (clicked || Text(kTransferName) != "Tranferring B.CSV...") return;
        wxWindow* cancel = m_dialog->FindWindow(kCancelTransfer);
        if (!pointerMoved) {
            pointerMoved = true;
            // Noted before the move, because finding no wait cursor over the button proves
            // something only if there was one before.
            busyBeforeMoving = wxIsBusy();
            // A point just inside the top left corner of the button, in screen coordinates.
            m_user.MouseMove(cancel->GetScreenRect().GetPosition() + wxPoint(10, 5));
        } else if (m_view->IsPointerOver(kCancelTransfer)) {
            arrowOverCancel = !wxIsBusy();
            // Keeps later ticks from clicking again while the cancel question is being answered.
            clicked = true;
            m_user.MouseClick();
        }
    });
    // Two answers: the first for the question that starts the copy, the second for the one that
    // asks whether to cancel.
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    PressInLoop(kCopy);
    ticker.Stop();

    ASSERT_TRUE(clicked);
    EXPECT_TRUE(busyBeforeMoving);
    EXPECT_TRUE(arrowOverCancel);
    // The start question, the cancel question and the closing notice, in that order. The count is
    // asserted because elements 1 and 2 are read next.
    ASSERT_EQ(m_prompts.Messages().size(), 3u);
    EXPECT_EQ(m_prompts.Messages()[1].text, "Do you want to cancel the file tranfer?");
    EXPECT_EQ(m_prompts.Messages()[2].text,
              "Transfer file canceled.\nCould not copy the remote file B.CSV to the Local Computer.");
    // A.CSV was finished before the click and stays. No partly copied B.CSV may be left behind,
    // and C.CSV must not have been started.
    EXPECT_TRUE(fs::exists(m_target / "A.CSV"));
    EXPECT_FALSE(fs::exists(m_target / "B.CSV") || fs::exists(m_target / "C.CSV"));
    EXPECT_TRUE(Text(kLastTransferStatus).ends_with("\n   Status: Cancelled")) << Text(kLastTransferStatus);
    EXPECT_FALSE(wxIsBusy());
}

// After a copy into automatic folders the local tree shows the new files, down the folders the
// run made, without a refresh by hand; a folder the user had open stays open, and the root
// folder is selected.
TEST_F(MainWindowTransfer, TheLocalTreeShowsTheCopiedFilesAndKeepsWhatWasOpen)
{
    // This test looks at the result and not at the run, so the slow replies from SetUp are taken
    // back.
    m_card.Server().SetFaults({});
    m_card.Write("90315A07.CSV", "first");
    m_card.Write("90315A08.CSV", "second");
    Press(kRefresh);
    auto* list = dynamic_cast<qor::ui::CVirtualListCtrl*>(m_dialog->FindWindow(kFileList));
    // The three files from SetUp and the two just written, so the refresh has read the card again.
    ASSERT_EQ(list->GetItemCount(), 5);

    auto* tree = dynamic_cast<wxTreeCtrl*>(m_dialog->FindWindow(kLocalTree));
    ASSERT_NE(tree, nullptr);
    // Looks among the direct children for an exact text and returns an invalid item if none
    // matches.
    const auto child = [&](const wxTreeItemId& parent, const char* text) {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId item = tree->GetFirstChild(parent, cookie); item.IsOk(); item = tree->GetNextChild(parent, cookie))
            if (tree->GetItemText(item) == text) return item;
        return wxTreeItemId();
    };
    // Walks down from the target folder's item, so an empty list gives the target folder itself.
    // Once a name is missing the item stays invalid, so path({"Old", "Inner"}) is not OK if either
    // of them is absent.
    const auto path = [&](std::initializer_list<const char*> texts) {
        wxTreeItemId item = child(tree->GetRootItem(), m_target.Path().string().c_str());
        for (const char* text : texts)
            if (item.IsOk()) item = child(item, text);
        return item;
    };
    // The user opens a folder of the target.
    ASSERT_TRUE(path({"Old"}).IsOk());
    tree->Expand(path({"Old"}));
    // Inner is looked for after the folder was opened, and it has to be there again after the
    // copy.
    ASSERT_TRUE(path({"Old", "Inner"}).IsOk());

    auto* automatic = dynamic_cast<wxCheckBox*>(m_dialog->FindWindow(kAutoCreateFolders));
    // SetValue changes the box without sending an event, so the click is sent by hand for the
    // window to learn of it.
    automatic->SetValue(true);
    wxCommandEvent check(wxEVT_CHECKBOX, kAutoCreateFolders);
    check.SetEventObject(automatic);
    automatic->ProcessWindowEvent(check);
    m_dialog->Raise();
    bool first = true;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        // Picks the two new files by their names, so the test does not depend on where the sort
        // order puts them.
        if (!list->GetItemText(row, 1).StartsWith("9031")) continue;
        wxRect rect;
        list->GetItemRect(row, rect);
        m_user.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
        // The first click is plain and starts a new selection; Ctrl on the second adds to it. The
        // result must be exactly two, whatever was selected before.
        if (!first) m_user.KeyDown(0, wxMOD_CONTROL);
        m_user.MouseClick();
        if (!first) m_user.KeyUp(0, wxMOD_CONTROL);
        first = false;
    }
    ASSERT_TRUE(WaitFor([&] { return list->GetSelectedItemCount() == 2 && Enabled(kCopy); }));
    m_prompts.AnswerNext(qor::MessageResult::Yes);
    PressInLoop(kCopy);
    ASSERT_EQ(m_prompts.Messages().size(), 1u) << m_prompts.Messages().back().text;
    // The folders come from the file name: in 90315A08, 9 gives the year 2019, 03 the month, 15
    // the day, A the line and 08 the batch.
    ASSERT_TRUE(fs::exists(m_target / "Year 2019/Month 03/Day 15/Line A/Batch 08/90315A08.CSV"));

    EXPECT_TRUE(path({"Year 2019", "Month 03", "Day 15", "Line A", "Batch 07", "90315A07.CSV"}).IsOk());
    EXPECT_TRUE(path({"Year 2019", "Month 03", "Day 15", "Line A", "Batch 08", "90315A08.CSV"}).IsOk());
    // Samples the open state from the target folder down to the last batch, and checks that Old,
    // opened by hand before the run, has not been closed by the update of the tree.
    for (const wxTreeItemId& folder : {path({}), path({"Year 2019"}), path({"Year 2019", "Month 03", "Day 15", "Line A"}),
                                       path({"Year 2019", "Month 03", "Day 15", "Line A", "Batch 08"}), path({"Old"})})
        EXPECT_TRUE(folder.IsOk() && tree->IsExpanded(folder)) << (folder.IsOk() ? tree->GetItemText(folder) : "gone");
    EXPECT_TRUE(path({"Old", "Inner"}).IsOk());
    // The empty path stands for the target folder, so the selection has to be there and not on a
    // folder or file that the run made.
    EXPECT_EQ(tree->GetSelection(), path({}));
    Screenshot("main-window-tree-after-copy", m_dialog);
}
