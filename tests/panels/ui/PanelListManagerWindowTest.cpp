/*
 * Drives the panel list manager and its entry dialog through real wx windows and checks what the
 * controls show. The fixture fills the manager's list with two panels, opens the window without a
 * modal loop, and lets each test change a control, call Flush and then read the widgets or the
 * manager back. The modal tests block inside RunModalDialog, so their input has to be queued or
 * put on a timer beforehand. Message box answers come from ScriptedPrompts and must be queued
 * before the press that asks for them.
 */
#include "panels/IPAddressSelectionDlg.h"
#include "panels/NameIPEntryDialog.h"
#include "resources/PanelListTemplates.h"
#include "dialog/ui/IpAddressCtrl.h"
#include "dialog/ui/WxDialogView.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

using namespace qor::panel_ids;
using qor::ui::CIpAddressCtrl;
using qor::ui::CTemplateDialog;

using namespace qorguitest;

namespace {

// Fills the address control one part at a time, as a user would, so whatever the control does to a
// part happens here too. A failed assertion returns from this helper only; the calling test
// carries on.
void TypeAddress(wxWindow* dialog, const char* a, const char* b, const char* c, const char* d)
{
    auto* field = dynamic_cast<CIpAddressCtrl*>(dialog->FindWindow(kAddress));
    ASSERT_NE(field, nullptr);
    const char* parts[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) field->Field(i)->SetValue(parts[i]);
}

// Matches the title a window has at this moment. A dialog that renames itself must therefore be
// looked up under its new title, and a hidden one counts as closed. Returns null when nothing
// matches.
CTemplateDialog* OpenDialogWithTitle(const wxString& title)
{
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<CTemplateDialog*>(w); d != nullptr && d->IsShown() && d->GetTitle() == title)
            return d;
    return nullptr;
}

class PanelListManagerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both panels are added before the window opens, so they are there for its first fill. The
        // second has port 502, which cannot be confused with the default 10001.
        m_manager.PanelList().Add(CNameIpRec("Press 4", {192, 168, 1, 20}, 10001));
        m_manager.PanelList().Add(CNameIpRec("Line 7", {10, 0, 0, 7}, 502));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::PanelListManagerTemplate(), m_manager);
        m_dialog = m_view->Window();
        Flush();
    }

    void TearDown() override
    {
        // The entry dialog is a child window of the manager's, so it is closed while its parent
        // still exists.
        m_manager.CloseEntryDialog();
        m_view.reset();
        Flush();
    }

    // Looked up on every call, so it follows m_dialog when a test replaces the window. Null if the
    // control is absent or of another class.
    wxListCtrl* List() const { return dynamic_cast<wxListCtrl*>(m_dialog->FindWindow(kList)); }

    // Declaration order matters: the manager is constructed with the prompts, and the view works
    // on the manager, so each must outlive the one after it.
    qortest::ScriptedPrompts m_prompts;
    CIPAddressSelectionDlg m_manager{m_prompts};
    std::unique_ptr<qor::ui::CWxDialogView> m_view;
    // Taken from m_view and not owned; it must be fetched again whenever m_view is replaced.
    CTemplateDialog* m_dialog = nullptr;
};

}  // namespace

TEST_F(PanelListManagerWindow, CarriesTheControlsOfItsTemplate)
{
    ASSERT_NE(m_dialog, nullptr);
    EXPECT_EQ(m_dialog->GetTitle(), "Panel List Manager");
    struct Button {
        int id;
        const char* label;
        bool enabled;
    };
    // Edit, Delete and Connect start disabled because no row is selected yet.
    const Button buttons[] = {
        {kQuickAdd, "Quick Add", true}, {kAddAndConnect, "Add and Connect", true}, {kAdd, "Add", true},
        {kEdit, "Edit", false},         {kDelete, "Delete", false},                 {qor::kIdOk, "Connect", false},
        {qor::kIdCancel, "Close", true}, {qor::kIdHelp, "Help", true},
    };
    for (const Button& b : buttons) {
        auto* button = dynamic_cast<wxButton*>(m_dialog->FindWindow(b.id));
        ASSERT_NE(button, nullptr) << b.id;
        EXPECT_EQ(button->GetLabel(), b.label) << b.id;
        // IsThisEnabled reads the button's own state, where IsEnabled would also depend on its
        // parents.
        EXPECT_EQ(button->IsThisEnabled(), b.enabled) << b.id;
        EXPECT_TRUE(button->IsShown()) << b.id;
    }
    EXPECT_EQ(m_dialog->DefaultId(), qor::kIdOk);

    auto* name = dynamic_cast<wxTextCtrl*>(m_dialog->FindWindow(kName));
    auto* port = dynamic_cast<wxTextCtrl*>(m_dialog->FindWindow(kPort));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(name->GetValue(), "");
    EXPECT_EQ(port->GetValue(), "10001");
    ASSERT_NE(dynamic_cast<CIpAddressCtrl*>(m_dialog->FindWindow(kAddress)), nullptr);

    wxListCtrl* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->InReportView());
    EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));
    ASSERT_EQ(list->GetColumnCount(), 4);
    const char* titles[] = {"#", "Name", "IP Address", "Port #"};
    for (int c = 0; c < 4; ++c) {
        wxListItem column;
        // The mask tells GetColumn which part of the column to fetch.
        column.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(c, column);
        EXPECT_EQ(column.GetText(), titles[c]);
    }
    ASSERT_EQ(list->GetItemCount(), 2);
    // The first column counts from one while rows count from zero, so row 1 shows "2".
    EXPECT_EQ(list->GetItemText(1, 0), "2");
    EXPECT_EQ(list->GetItemText(1, 1), "Line 7");
    EXPECT_EQ(list->GetItemText(1, 2), "10.0.0.7");
    EXPECT_EQ(list->GetItemText(1, 3), "502");

    // Every label of the template is on the window.
    std::vector<wxString> labels;
    for (wxWindow* child : m_dialog->GetChildren()) labels.push_back(child->GetLabel());
    for (const char* text : {"Quick Connect", "Panel Details", "Name", "IP Address", "Port Number",
                             "Default Port Number is 10001"})
        EXPECT_NE(std::find(labels.begin(), labels.end(), text), labels.end()) << text;
}

TEST_F(PanelListManagerWindow, QuickAddThroughTheRealControls)
{
    auto* name = dynamic_cast<wxTextCtrl*>(m_dialog->FindWindow(kName));
    name->SetValue("Cell 9");
    // The third part is deliberately above 255. The control brings it down to 255, which is why
    // the row below reads 172.16.255.9.
    TypeAddress(m_dialog, "172", "16", "300", "9");
    Press(m_dialog, kQuickAdd);
    Flush();
    ASSERT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(List()->GetItemText(2, 1), "Cell 9");
    EXPECT_EQ(List()->GetItemText(2, 2), "172.16.255.9");
    // Quick Add leaves a single space in the name field, not the empty text the window opened
    // with.
    EXPECT_EQ(name->GetValue(), " ");
    EXPECT_EQ(m_manager.PanelList().GetCount(), 3);
    EXPECT_TRUE(m_prompts.Messages().empty());
}

TEST_F(PanelListManagerWindow, SelectingARowEnablesCommandsAndTheEntryDialogFollowsIt)
{
    Press(m_dialog, kAdd);
    Flush();
    CTemplateDialog* entry = OpenDialogWithTitle("Name/IP Details Entry Dialog");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetParent(), m_dialog);
    EXPECT_EQ(entry->FindWindow(kApply)->GetLabel(), "Add");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(entry->FindWindow(kPort))->GetValue(), "10001");

    // The user selects the second row.
    List()->SetItemState(1, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // The same entry window is kept: with no row selected it opened for adding, and the selection
    // turns it into an editor with a new title, button label and contents.
    Flush();
    EXPECT_TRUE(m_dialog->FindWindow(kEdit)->IsThisEnabled());
    EXPECT_TRUE(m_dialog->FindWindow(kDelete)->IsThisEnabled());
    EXPECT_TRUE(m_dialog->FindWindow(qor::kIdOk)->IsThisEnabled());
    EXPECT_EQ(entry->GetTitle(), "Edit Name/IP Details");
    EXPECT_EQ(entry->FindWindow(kApply)->GetLabel(), "&Apply Changes");
    EXPECT_EQ(dynamic_cast<wxTextCtrl*>(entry->FindWindow(kName))->GetValue(), "Line 7");
    // A named constant is needed because the commas inside braces would split the macro's
    // arguments.
    const qor::IpAddress line7{10, 0, 0, 7};
    EXPECT_EQ(dynamic_cast<CIpAddressCtrl*>(entry->FindWindow(kAddress))->GetAddress(), line7);

    Press(entry, qor::kIdCancel);
    Flush();
    EXPECT_EQ(m_manager.EntryDialog(), nullptr);
    EXPECT_EQ(OpenDialogWithTitle("Edit Name/IP Details"), nullptr);
}

TEST(PanelListManagerModalRun, EscapeEndsItWithCancel)
{
    qortest::ScriptedPrompts prompts;
    CIPAddressSelectionDlg manager(prompts);
    bool seen = false;
    // RunModalDialog does not return until the dialog ends, so the key press is queued first and
    // runs inside the modal loop. The captured locals outlive that loop.
    wxTheApp->CallAfter([&] {
        CTemplateDialog* dialog = OpenDialogWithTitle("Panel List Manager");
        if (dialog == nullptr) return;
        seen = true;
        // The key goes straight to the dialog's handler as a char hook event, so the test does not
        // depend on keyboard focus.
        wxKeyEvent escape(wxEVT_CHAR_HOOK);
        escape.m_keyCode = WXK_ESCAPE;
        escape.SetEventObject(dialog);
        dialog->ProcessWindowEvent(escape);
    });
    EXPECT_EQ(qor::ui::RunModalDialog(nullptr, qor::PanelListManagerTemplate(), manager), qor::kIdCancel);
    EXPECT_TRUE(seen);
}

// The entry dialog opens while the manager runs modally and must still take the user's input:
// a real click (through the display server) on its Close button closes it.
TEST(PanelListManagerModalRun, ItsEntryDialogTakesClicksMeanwhile)
{
    qortest::ScriptedPrompts prompts;
    CIPAddressSelectionDlg manager(prompts);
    int ticks = 0;
    bool clicked = false;
    bool closed = false;
    wxTimer driver;
    // Each tick takes one step and returns, so the event loop can act on it before the next: press
    // Add, click Close in the entry dialog, then wait for it to vanish.
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CTemplateDialog* dialog = OpenDialogWithTitle("Panel List Manager");
        if (dialog == nullptr) return;
        ++ticks;
        // Without the clicked check, a closed entry dialog would look like one not yet opened, and
        // Add would be pressed again.
        if (manager.EntryDialog() == nullptr && !clicked) {
            Press(dialog, kAdd);
            return;
        }
        if (!clicked) {
            CTemplateDialog* entry = OpenDialogWithTitle("Name/IP Details Entry Dialog");
            if (entry == nullptr) return;
            entry->Raise();
            // The simulator moves the real pointer, so it needs screen coordinates; position plus
            // half the size is the button's middle.
            const wxRect button = entry->FindWindow(qor::kIdCancel)->GetScreenRect();
            wxUIActionSimulator user;
            user.MouseMove(button.GetPosition() + button.GetSize() / 2);
            user.MouseClick();
            clicked = true;
            return;
        }
        closed = manager.EntryDialog() == nullptr;
        // After the click, more than 100 ticks of 50 ms, about five seconds, ends the wait, so a
        // dialog that stays open fails the test without hanging it.
        if (closed || ticks > 100) {
            driver.Stop();
            Press(dialog, qor::kIdCancel);
        }
    });
    driver.Start(50);
    EXPECT_EQ(qor::ui::RunModalDialog(nullptr, qor::PanelListManagerTemplate(), manager), qor::kIdCancel);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(closed);
}

// Delete selects no other row, so the commands that need a selected row are disabled again;
// whichever row goes, first, middle or last.
TEST_F(PanelListManagerWindow, DeleteLeavesNoRowSelectedAndTheCommandsThatNeedOneDisabled)
{
    for (int row : {0, 1, 2}) {
        SCOPED_TRACE(row);
        // The list is emptied and refilled before the new window opens, so each round starts with
        // three rows and no selection. The rows differ only in name.
        m_manager.PanelList().RemoveAll();
        m_view.reset();
        for (const char* name : {"A", "B", "C"}) m_manager.PanelList().Add(CNameIpRec(name, {10, 0, 0, 1}, 10001));
        m_view = qor::ui::OpenModelessDialog(nullptr, qor::PanelListManagerTemplate(), m_manager);
        m_dialog = m_view->Window();
        Flush();
        List()->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
        Flush();
        ASSERT_TRUE(m_dialog->FindWindow(kDelete)->IsThisEnabled());
        // Delete asks for confirmation while the press is being handled, so the answer must
        // already be waiting.
        m_prompts.AnswerNext(qor::MessageResult::Yes);
        Press(m_dialog, kDelete);
        Flush();
        ASSERT_EQ(List()->GetItemCount(), 2);
        // (wx's own count of selected rows still holds the deleted one.)
        EXPECT_EQ(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), -1);
        for (int id : {kEdit, kDelete, qor::kIdOk}) EXPECT_FALSE(m_dialog->FindWindow(id)->IsThisEnabled()) << id;
    }
}
