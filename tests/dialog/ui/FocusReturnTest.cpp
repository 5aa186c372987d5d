// Under a window manager, as on a desktop: when a window opened over another one closes, or the
// window takes input again after work that disabled it, the control that had the keyboard has
// it again, and F1 pressed next reaches the window.

#include "app/HelpTopics.h"
#include "app/ui/HelpBook.h"
#include "dialog/ui/WxDialogView.h"
#include "dialog/ui/WxPromptService.h"
#include "dialog/ui/WxText.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/stdpaths.h>
#include <wx/timer.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace qor;
using namespace qorguitest;

// Opens an owner window, puts the keyboard on one of its controls, lets an interruption come and
// go, and checks that the focus is back and that a simulated F1 raises the owner's help count.
// ShowMessage, ShowHelpTopic and RunModal block, so something must close their windows from
// inside: ModalCloser does it from a timer, and ModalChild ends itself. The window manager has to
// run before the owner opens, because the waits rest on IsActive.
constexpr int kList = 101;
constexpr int kEdit = 102;
constexpr int kButton = 103;

constexpr std::array kOwnerControls{
    ControlRow(kList, ControlKind::ListView, "", {7, 7, 120, 60}),
    ControlRow(kEdit, ControlKind::Edit, "", {7, 72, 120, 12}),
    ControlRow(kButton, ControlKind::Button, "Other", {7, 90, 50, 14}),
};
constexpr DialogTemplate kOwner{910, "Owner", 140, 110, dialog_style::kNone, kOwnerControls};

constexpr std::array kChildControls{
    ControlRow(kEdit, ControlKind::Edit, "", {7, 7, 100, 12}),
    ControlRow(kIdOk, ControlKind::Button, "OK", {7, 26, 50, 14}),
};
constexpr DialogTemplate kChild{911, "Child", 120, 48, dialog_style::kNone, kChildControls};

// The window titled so has the keyboard: the window manager made it the active window.
bool IsActiveWindow(const wxString& title)
{
    // Goes through the top-level windows afresh on each call, so a caller can poll it while
    // windows open and close and never holds a stale pointer.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* top = dynamic_cast<wxTopLevelWindow*>(window); top != nullptr && top->GetTitle() == title && top->IsActive())
            return true;
    return false;
}

class Owner final : public CDialogBehaviour {
public:
    void OnHelp() override { ++helps; }
    int helps = 0;
};

// Focuses its edit, and ends once it has the keyboard (or after five seconds).
class ModalChild final : public CDialogBehaviour {
public:
    void OnInitDialog() override
    {
        // The timer starts here because the window manager activates the dialog some time later;
        // OnTimer polls for that.
        View().SetFocus(kEdit);
        View().StartTimer(1, 20);
    }
    void OnTimer(int) override
    {
        // Ending before the child really has the keyboard would prove nothing about giving it
        // back. The limit is 250 ticks of 20 ms, about five seconds, so a missing focus cannot
        // block RunModal for good.
        if ((IsActiveWindow(ui::ToWx(kChild.title)) && View().GetFocus() == kEdit) || ++m_ticks > 250) View().EndDialog(kIdOk);
    }

private:
    int m_ticks = 0;
};

class Child final : public CDialogBehaviour {
public:
    void OnInitDialog() override { View().SetFocus(kEdit); }
};

// Ends the modal dialog that runs once it has the keyboard.
class ModalCloser final : public wxTimer {
public:
    ModalCloser() { Start(20); }
    void Notify() override
    {
        wxWindow* focus = wxWindow::FindFocus();
        auto* dialog = focus != nullptr ? dynamic_cast<wxDialog*>(wxGetTopLevelParent(focus)) : nullptr;
        // Until a modal dialog is active and holds the focus, the tick does nothing and the next
        // one, 20 ms later, looks again.
        if (dialog == nullptr || !dialog->IsModal() || !dialog->IsActive()) return;
        // EndModal makes the blocked call that opened the dialog return; the count lets the test
        // see that this timer closed exactly one.
        dialog->EndModal(wxID_OK);
        ++closed;
    }
    int closed = 0;
};

std::filesystem::path BuiltHelpBook()
{
    // Two steps up from the test program, then into app: a test at build/tests/T gives
    // build/app/QorFileManager, from which HelpBookPath derives the book.
    const std::filesystem::path tests = ui::FromWx(wxStandardPaths::Get().GetExecutablePath());
    return HelpBookPath(tests.parent_path().parent_path() / "app" / "QorFileManager");
}

class FocusReturn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so the body can rely on an
        // active owner window.
        ASSERT_TRUE(m_manager.Started());
        m_view = ui::OpenModelessDialog(nullptr, kOwner, m_owner);
        m_dialog = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_dialog->IsActive(); }));
    }

    void TearDown() override
    {
        // Closes the window while the behaviour it refers to still exists, then lets the remaining
        // events run before the window manager goes.
        m_view.reset();
        Flush();
    }

    // Declared first, so it is made before the view and destroyed after it.
    WindowManager m_manager;
    Owner m_owner;
    std::unique_ptr<ui::CWxDialogView> m_view;
    // Borrowed from m_view and valid only as long as that lives.
    ui::CTemplateDialog* m_dialog = nullptr;
    wxUIActionSimulator m_user;
};

TEST_F(FocusReturn, TheControlThatHadTheKeyboardHasItAgainWhenAWindowOpenedOverItCloses)
{
    ui::CWxPromptService prompts("Focus", nullptr);
    CHelpBook help(ui::ToWx(BuiltHelpBook().string()), prompts);
    struct Case {
        const char* what;
        int control;
        std::function<void()> openAndClose;
    };
    const Case cases[] = {
        {"the window disabled for a while, as long work does", kEdit,
         [&] {
             m_view->EnableWindow(false);
             // Lets the effects of disabling happen before the window is enabled again; without it
             // the two calls could pass with the focus never having moved.
             Flush();
             m_view->EnableWindow(true);
         }},
        {"a modal window", kList,
         [&] {
             ModalChild child;
             EXPECT_EQ(m_view->RunModal(kChild, child), kIdOk);
         }},
        {"a message box", kEdit,
         [&] {
             // Has to exist before ShowMessage, which returns only once the box is closed; the
             // ticks arrive in the box's own event loop.
             ModalCloser closer;
             prompts.ShowMessage("Closes by itself", MessageIcon::None, MessageButtons::Ok);
             EXPECT_EQ(closer.closed, 1);
         }},
        {"the help window", kList,
         [&] {
             ModalCloser closer;
             help.ShowHelpTopic(help_topic::kMainWindow);
             EXPECT_EQ(closer.closed, 1);
         }},
        {"a modeless window", kList,
         [&] {
             Child child;
             auto window = m_view->OpenModeless(kChild, child);
             // The assertion leaves only this lambda. In either case the local view is destroyed
             // at its end, and that is what closes the child.
             ASSERT_TRUE(WaitFor([&] { return IsActiveWindow(ui::ToWx(kChild.title)) && window->GetFocus() == kEdit; }));
         }},
    };
    for (const Case& c : cases) {
        m_view->SetFocus(c.control);
        ASSERT_TRUE(WaitFor([&] { return m_view->GetFocus() == c.control; })) << c.what;
        // The counter runs on through all cases, so each one compares with its value just before
        // the interruption.
        const int helps = m_owner.helps;
        c.openAndClose();
        EXPECT_TRUE(WaitFor([&] { return m_view->GetFocus() == c.control; })) << c.what << ": " << m_view->GetFocus();
        // The user presses F1 once the window manager has given the window the keyboard again.
        ASSERT_TRUE(WaitFor([&] { return m_dialog->IsActive(); })) << c.what;
        m_user.Char(WXK_F1);
        EXPECT_TRUE(WaitFor([&] { return m_owner.helps == helps + 1; })) << c.what;
    }
}

}  // namespace
