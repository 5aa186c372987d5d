// A modeless window outlives its view: wx deletes it later, and its controls can still deliver
// events meanwhile. None of them may reach the released view or its behaviour. Nor may a
// window whose behaviour went first reach that behaviour (the sanitizer build sees any touch).

#include "dialog/ui/WxDialogView.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listctrl.h>

#include <array>
#include <memory>
#include <vector>

namespace {

using namespace qor;

constexpr int kButton = 100;
constexpr int kList = 101;

constexpr std::array kRows{
    ControlRow(kButton, ControlKind::Button, "Press", {7, 7, 50, 14}),
    ControlRow(kList, ControlKind::ListView, "", {7, 28, 120, 60}),
};
constexpr DialogTemplate kTemplate{900, "Lifetime", 140, 100, dialog_style::kNone, kRows};

class RecordingBehaviour final : public CDialogBehaviour {
public:
    void OnCommand(int id) override { commands.push_back(id); }
    void OnListNotify(int id, const ListNotify&) override { commands.push_back(id); }
    void OnDeferred(int code) override { commands.push_back(code); }
    std::vector<int> commands;
};

TEST(WxDialogViewLifetime, EventsAfterTheViewIsReleasedReachNothing)
{
    RecordingBehaviour behaviour;
    auto view = ui::OpenModelessDialog(nullptr, kTemplate, behaviour);
    wxWindow* dialog = view->Window();
    auto* button = dynamic_cast<wxButton*>(dialog->FindWindow(kButton));
    auto* list = dynamic_cast<wxListCtrl*>(dialog->FindWindow(kList));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(list, nullptr);
    view->PostDeferred(7);
    view.reset();  // the dialog is only scheduled for deletion

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    enter.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(enter);
    wxCommandEvent click(wxEVT_BUTTON, kButton);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    wxListEvent column(wxEVT_LIST_COL_CLICK, kList);
    column.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(column);
    wxMouseEvent up(wxEVT_LEFT_UP);
    up.SetEventObject(list);
    list->GetTargetWindow()->GetEventHandler()->ProcessEvent(up);
    qorguitest::Flush();

    EXPECT_TRUE(behaviour.commands.empty());
}

TEST(WxDialogViewLifetime, ABehaviourThatGoesBeforeItsWindowIsNotReachedAgain)
{
    auto behaviour = std::make_unique<RecordingBehaviour>();
    auto view = ui::OpenModelessDialog(nullptr, kTemplate, *behaviour);
    auto* button = dynamic_cast<wxButton*>(view->Window()->FindWindow(kButton));
    ASSERT_NE(button, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, kButton);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    EXPECT_EQ(behaviour->commands, std::vector<int>{kButton});

    view->PostDeferred(7);
    behaviour.reset();
    button->GetEventHandler()->ProcessEvent(click);
    qorguitest::Flush();
    view.reset();
    qorguitest::Flush();
}

}  // namespace
