// The keyboard in the list views and trees of a real window, pressed through the display
// server: the controls move, select and find by their keys, the behaviour hears what changed,
// and the keys the window itself uses (Enter, Escape) still reach it.

#include "dialog/ui/WxDialogView.h"
#include "tests/ui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace qor;
using namespace qorguitest;

// Sends simulated keys to two virtual lists and a tree in a real window, then compares the
// controls' state with what KeysBehaviour recorded. A test calls FocusOn first, because the
// simulator's keys go to whatever has the keyboard. The keys arrive later through the event loop,
// so results are polled with WaitFor rather than read at once. Cases in a navigation or typing
// table start where the previous one ended, which makes their order part of the expected values.
constexpr int kRows = 101;
constexpr int kSingleRows = 102;
constexpr int kTree = 103;
constexpr int kRowCount = 150000;

constexpr std::array kControls{
    ControlRow(kRows, ControlKind::ListView, "", {7, 7, 150, 100}, style::kVirtual),
    ControlRow(kSingleRows, ControlKind::ListView, "", {164, 7, 150, 100}, style::kVirtual | style::kSingleSel),
    ControlRow(kTree, ControlKind::Tree, "", {321, 7, 120, 100}),
};
constexpr DialogTemplate kTemplate{901, "Keys", 450, 114, dialog_style::kNone, kControls};

// Row r is number r + 1, named by a letter that cycles through the alphabet and its number.
std::string NameOf(int row)
{
    // Row 28 gives 'a' + 28 % 26 = 'c' and the number 28, so "c28". Names with the same letter are
    // 26 rows apart, and the number makes each one unique.
    return std::string(1, static_cast<char>('a' + row % 26)) + std::to_string(row);
}

class KeysBehaviour final : public CDialogBehaviour {
public:
    void OnInitDialog() override
    {
        for (int id : {kRows, kSingleRows}) {
            View().InsertColumn(id, 0, {"#", 60});
            View().InsertColumn(id, 1, {"Name", 80});
            // The list asks for texts by row and column instead of storing them, which is what
            // makes 150000 rows cheap. Column 0 counts from 1, so row 0 shows "1".
            View().SetRowSource(id, kRowCount, [](int row, int column) {
                return column == 0 ? std::to_string(row + 1) : NameOf(row);
            });
            // Typed letters are looked up in the name column; with column 0 a letter could match
            // nothing, as it holds only digits.
            View().SetFindColumn(id, 1);
        }
        for (const char* top : {"alpha", "bravo", "charlie", "delta"}) {
            const TreeItem item = View().InsertTreeItem(kTree, kNoTreeItem, top, TreeIcon::Folder, TreeIcon::FolderOpen);
            // The child gives its parent something to expand. Its text starts with the parent's
            // name, so the tree test can tell the two by the full text.
            View().InsertTreeItem(kTree, item, std::string(top) + " inside", TreeIcon::File, TreeIcon::File);
        }
    }
    void OnCommand(int id) override { commands.push_back(id); }
    void OnListNotify(int id, const ListNotify& notify) override
    {
        // A row that loses the focus or only changes its selection is passed over, so the map
        // holds the last row that gained the focus, per list.
        if (notify.event == ListEvent::ItemChanged && notify.focused) lastFocused[id] = notify.row;
    }
    void OnTreeNotify(int, const TreeNotify& notify) override { treeEvents.push_back(notify.event); }

    std::vector<int> commands;
    std::map<int, int> lastFocused;
    std::vector<TreeEvent> treeEvents;
};

class ListAndTreeKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_view = ui::OpenModelessDialog(nullptr, kTemplate, m_behaviour);
        m_dialog = m_view->Window();
        ASSERT_TRUE(WaitFor([&] { return m_dialog->IsShownOnScreen(); }));
        m_dialog->Raise();
    }

    void TearDown() override
    {
        // The view goes before m_behaviour, which it calls back; Flush then handles the events
        // that closing has left behind.
        m_view.reset();
        Flush();
    }

    wxListCtrl* List(int id) const { return dynamic_cast<wxListCtrl*>(m_dialog->FindWindow(id)); }
    wxTreeCtrl* Tree() const { return dynamic_cast<wxTreeCtrl*>(m_dialog->FindWindow(kTree)); }

    // Gives the control the keyboard, as a click would.
    void FocusOn(wxWindow* control)
    {
        control->SetFocus();
        // The focus may sit on a window inside the control, so a descendant counts as well as the
        // control itself. The request takes effect only as events are handled, hence the wait.
        ASSERT_TRUE(WaitFor([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus != nullptr && control->IsDescendant(focus);
        }));
    }

    // Searching from -1 includes row 0; the result is -1 if no row has the focus.
    static int Focused(wxListCtrl* list) { return static_cast<int>(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)); }

    KeysBehaviour m_behaviour;
    std::unique_ptr<ui::CWxDialogView> m_view;
    ui::CTemplateDialog* m_dialog = nullptr;
    wxUIActionSimulator m_user;
};

struct Press {
    int key;
    int modifiers;
};

TEST_F(ListAndTreeKeys, NavigationKeysMoveTheFocusedRowOfAVirtualList)
{
    wxListCtrl* list = List(kRows);
    FocusOn(list);
    // Depends on font and row height, so it is asked of the control and not written into the
    // table.
    const int page = list->GetCountPerPage();
    ASSERT_GT(page, 2);
    struct Case {
        const char* what;
        std::vector<Press> keys;
        int focused;
        int selected;  // how many rows are selected afterwards
    };
    // Page keys move by page - 1 rows here: with a page of 10, Page Down goes from row 1 to row 10
    // and Page Up back to 1. Shift+Down twice from row 0 selects rows 0 to 2, three in all. Ctrl+A
    // selects everything but leaves the focus on row 2, so the last Down lands on 3.
    const Case cases[] = {
        {"Home", {{WXK_HOME, 0}}, 0, 1},
        {"Down", {{WXK_DOWN, 0}, {WXK_DOWN, 0}}, 2, 1},
        {"Up", {{WXK_UP, 0}}, 1, 1},
        {"Page Down", {{WXK_PAGEDOWN, 0}}, page, 1},
        {"Page Up", {{WXK_PAGEUP, 0}}, 1, 1},
        {"End", {{WXK_END, 0}}, kRowCount - 1, 1},
        {"Home", {{WXK_HOME, 0}}, 0, 1},
        {"Shift+Down", {{WXK_DOWN, wxMOD_SHIFT}, {WXK_DOWN, wxMOD_SHIFT}}, 2, 3},
        {"Ctrl+A", {{'a', wxMOD_CONTROL}}, 2, kRowCount},
        {"a plain key after Ctrl+A selects one row again", {{WXK_DOWN, 0}}, 3, 1},
    };
    for (const Case& c : cases) {
        for (const Press& p : c.keys) m_user.Char(p.key, p.modifiers);
        // Focus and selection are awaited together, since a key may change them one after the
        // other.
        EXPECT_TRUE(WaitFor([&] { return Focused(list) == c.focused && list->GetSelectedItemCount() == c.selected; }))
            << c.what << ": row " << Focused(list) << ", " << list->GetSelectedItemCount() << " selected";
        // The row is in view and the behaviour heard of it.
        EXPECT_TRUE(WaitFor([&] { return m_behaviour.lastFocused[kRows] == c.focused; })) << c.what;
        // The visible rows run from top to top + page - 1, and the focused one must be among them.
        const long top = list->GetTopItem();
        EXPECT_TRUE(top <= c.focused && c.focused < top + page) << c.what << ": top " << top;
    }
}

TEST_F(ListAndTreeKeys, TypingSelectsTheNextRowWhoseNameStartsWithTheLetters)
{
    for (int id : {kRows, kSingleRows}) {
        wxListCtrl* list = List(id);
        FocusOn(list);
        struct Case {
            const char* typed;
            int focused;
        };
        // Names cycle a0, b1, c2, ... z25, a26, ...: the same letter again goes on to the next
        // row it begins, and more letters look on from there (dialog/TypeAhead.h). The "#"
        // column, all digits, is not where they look.
        const Case cases[] = {{"c", 2}, {"c", 28}, {"c5", 54}};
        // The rows 2, 28 and 54 follow from the 26-row cycle. In "c5" the c moves from 28 to 54,
        // and as that row is named c54 it also fits the 5 and stays. The c gives the same row
        // whether it counts as a repeat or, after a pause, as a fresh start.
        for (const Case& c : cases) {
            m_user.Text(c.typed);
            EXPECT_TRUE(WaitFor([&] { return Focused(list) == c.focused; })) << id << " " << c.typed << ": " << Focused(list);
            EXPECT_EQ(list->GetSelectedItemCount(), 1) << id << " " << c.typed;
            EXPECT_TRUE(WaitFor([&] { return m_behaviour.lastFocused[id] == c.focused; })) << id << " " << c.typed;
            const long top = list->GetTopItem();
            EXPECT_TRUE(top <= c.focused && c.focused < top + list->GetCountPerPage()) << id << " " << c.typed;
        }
    }
}

TEST_F(ListAndTreeKeys, TheTreeMovesExpandsAndFindsByItsKeys)
{
    wxTreeCtrl* tree = Tree();
    FocusOn(tree);
    // Without a selection the text is empty, which equals no expected name, so the wait simply
    // goes on.
    const auto selectedText = [&] {
        const wxTreeItemId item = tree->GetSelection();
        return item.IsOk() ? tree->GetItemText(item).utf8_string() : std::string();
    };
    // Starts on "alpha", so that the first Down has a known result, "bravo".
    tree->SelectItem(tree->GetFirstVisibleItem());
    Flush();
    struct Case {
        const char* what;
        std::vector<Press> keys;
        const char* selected;
    };
    // End reaches "delta" and not its child because nothing is expanded yet. Right then opens
    // "alpha" without leaving it, and Down steps to the child. From there c skips "bravo" and
    // finds "charlie".
    const Case cases[] = {
        {"Down", {{WXK_DOWN, 0}}, "bravo"},
        {"End", {{WXK_END, 0}}, "delta"},
        {"Home", {{WXK_HOME, 0}}, "alpha"},
        {"Right expands, Down enters", {{WXK_RIGHT, 0}, {WXK_DOWN, 0}}, "alpha inside"},
        {"typing a name", {{'c', 0}}, "charlie"},
    };
    for (const Case& c : cases) {
        for (const Press& p : c.keys) m_user.Char(p.key, p.modifiers);
        EXPECT_TRUE(WaitFor([&] { return selectedText() == c.selected; })) << c.what << ": " << selectedText();
    }
    // The events were collected over the whole table, so this asks only whether they came, not
    // when. Right is the key that expands.
    EXPECT_NE(std::find(m_behaviour.treeEvents.begin(), m_behaviour.treeEvents.end(), TreeEvent::Expanded),
              m_behaviour.treeEvents.end());
    EXPECT_NE(std::find(m_behaviour.treeEvents.begin(), m_behaviour.treeEvents.end(), TreeEvent::SelChanged),
              m_behaviour.treeEvents.end());
}

TEST_F(ListAndTreeKeys, EnterAndEscapeInTheControlsStillReachTheWindow)
{
    for (wxWindow* control : {static_cast<wxWindow*>(List(kRows)), static_cast<wxWindow*>(Tree())}) {
        FocusOn(control);
        // The behaviour only records commands and does not close the window, so Escape can be
        // followed by Enter in the same one.
        for (const auto& [key, command] : {std::pair{WXK_ESCAPE, kIdCancel}, std::pair{WXK_RETURN, kIdOk}}) {
            m_behaviour.commands.clear();
            m_user.Char(key);
            EXPECT_TRUE(WaitFor([&] { return !m_behaviour.commands.empty(); })) << key;
            // Comparing the whole list also catches a second command that came with the first, for
            // instance if both the control and the window acted on the key.
            EXPECT_EQ(m_behaviour.commands, std::vector<int>{command}) << key;
        }
    }
}

}  // namespace
